/* pcx_test.cpp - PCX decoding and the raw table loader. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pcx/pcx_decode.h"
#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

struct DecodeCase {
    const char* name;
    std::vector<std::uint8_t> encoded;
    std::vector<std::uint8_t> expected;   /* decoded bytes from the start */
};

class PcxDecode : public ::testing::TestWithParam<DecodeCase> {};

// The bytes after the decoded ones must still hold 0xEE, so a run that writes too far is seen as
// well as a wrong pixel; 64 bytes leave room for the longest case, 63.
TEST_P(PcxDecode, WritesExactlyTheDecodedBytes) {
    const DecodeCase& c = GetParam();
    std::vector<std::uint8_t> file = pcx_file(c.encoded, {});
    std::vector<std::uint8_t> buffer(64, 0xEE);
    Palette palette{};
    PcxLoadResult r = decode_pcx(file.data(), file.size(), buffer.data(), buffer.size(), palette);
    ASSERT_EQ(r.pixels_written, c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(buffer[i], c.expected[i]) << "byte " << i;
    for (std::size_t i = c.expected.size(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << "byte " << i;
}

// A byte with its two top bits set is a count in its low six bits, and the next byte is the value.
// So 0xBF is the highest pixel that stands alone; 200, 0xC8, would read as a count of 8 and needs
// 0xC1 before it. In the mixed case 0xC2, 0xC0 is two pixels of 0xC0. A count of 0 uses up its
// value and writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Runs, PcxDecode,
    ::testing::Values(DecodeCase{"count_zero_swallows_value", {0xC0, 7, 9}, {9}},
                      DecodeCase{"count_three", {0xC3, 5}, {5, 5, 5}},
                      DecodeCase{"byte_191_is_a_pixel", {0xBF}, {191}},
                      DecodeCase{"value_200_needs_a_count", {0xC1, 200}, {200}},
                      DecodeCase{"count_63", {0xFF, 1}, std::vector<std::uint8_t>(63, 1)},
                      DecodeCase{"mixed", {1, 0xC2, 0xC0, 2}, {1, 0xC0, 0xC0, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pcx, FullPictureFillsExactly64000BytesAndRunsCrossRows) {
    /* Runs of 63 cross every row boundary; 64000 = 1015 * 63 + 55. */
    std::vector<std::uint8_t> enc;
    // The values wrap after 255. These runs give 63,945 pixels; the one of 55 brings the last
    // pixel to index 63,999.
    for (int i = 0; i < 1015; ++i) {
        enc.push_back(0xFF);
        enc.push_back(static_cast<std::uint8_t>(i));
    }
    enc.push_back(0xC0 | 55);
    enc.push_back(0xAB);
    std::vector<std::uint8_t> file = pcx_file(enc, {});
    std::vector<std::uint8_t> buffer(surface_buffer_size, 0x5A);
    Palette palette{};
    PcxLoadResult r = decode_pcx(file.data(), file.size(), buffer.data(), buffer.size(), palette);
    EXPECT_EQ(r.pixels_written, surface_pixels);
    // Run 5 covers pixels 315 to 377, so the last pixel of row 0 and the first of row 1 come from
    // one run.
    EXPECT_EQ(buffer[319], 5);   /* 319 / 63 = 5 */
    EXPECT_EQ(buffer[320], 5);
    EXPECT_EQ(buffer[63999], 0xAB);
    for (std::size_t i = surface_pixels; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A);
}

// The 8-bit values are cut to six bits: 255 becomes 63, 3 becomes 0, 4 becomes 1 and 128 becomes
// 32.
TEST(Pcx, PaletteIsDividedByFourAndEntry255Kept) {
    std::vector<std::uint8_t> pal(768, 0);
    pal[0] = 255;
    pal[1] = 3;
    pal[2] = 4;
    pal[254 * 3] = 128;
    pal[255 * 3] = 200;   /* never read */
    std::vector<std::uint8_t> file = pcx_file({1}, pal);
    std::uint8_t pixels[4];
    Palette palette;
    // A fill that no converted value below equals shows which entries were written; entry 255 must
    // still hold it.
    std::memset(palette, 0x11, sizeof palette);
    decode_pcx(file.data(), file.size(), pixels, sizeof pixels, palette);
    EXPECT_EQ(palette[0][0], 63);
    EXPECT_EQ(palette[0][1], 0);
    EXPECT_EQ(palette[0][2], 1);
    EXPECT_EQ(palette[254][0], 32);
    EXPECT_EQ(palette[255][0], 0x11);
    EXPECT_EQ(palette[255][2], 0x11);
}

TEST(Pcx, FilesOf897BytesOrFewerDecodeNoPixels) {
    // The header's 128 bytes and the 769 of marker and palette leave no pixel byte at 897; 898
    // leaves one. The palette needs only the last 768 bytes, so at 768 it is read, and 0x01
    // divided by 4 gives 0.
    for (std::size_t size : {0u, 128u, 767u, 768u, 896u, 897u}) {
        std::vector<std::uint8_t> file(size, 0x01);
        std::uint8_t pixels[8];
        std::memset(pixels, 0xEE, sizeof pixels);
        Palette palette;
        std::memset(palette, 0x22, sizeof palette);
        PcxLoadResult r = decode_pcx(file.data(), file.size(), pixels, sizeof pixels, palette);
        EXPECT_EQ(r.pixels_written, 0u) << size;
        EXPECT_EQ(pixels[0], 0xEE) << size;
        /* Shorter than the palette block: the palette stays as it was. */
        EXPECT_EQ(r.palette_read, size >= 768) << size;
        EXPECT_EQ(palette[0][0], size >= 768 ? 0 : 0x22) << size;
    }
    std::vector<std::uint8_t> file(898, 0x01);   /* one pixel byte */
    std::uint8_t pixels[8] = {};
    Palette palette{};
    EXPECT_EQ(decode_pcx(file.data(), file.size(), pixels, sizeof pixels, palette).pixels_written, 1u);
}

// The decoder reads past the pixel bytes for this value: 7 is one pixel, then 0xC2 takes the
// marker, 12, twice, for three pixels in all.
TEST(Pcx, CountByteAsLastPixelByteTakesTheMarkerAsItsValue) {
    std::vector<std::uint8_t> file = pcx_file({7, 0xC2}, {});
    std::uint8_t pixels[8] = {};
    Palette palette{};
    PcxLoadResult r = decode_pcx(file.data(), file.size(), pixels, sizeof pixels, palette);
    ASSERT_EQ(r.pixels_written, 3u);
    EXPECT_EQ(pixels[1], 12);
    EXPECT_EQ(pixels[2], 12);
}

// The runs would make 126,000 pixels. The buffer is 16 bytes longer than the capacity passed, so
// writing past the capacity shows in those bytes.
TEST(Pcx, DecodingStopsAtTheCapacity) {
    std::vector<std::uint8_t> enc(4000, 0xFF);   /* 2000 runs of 63 bytes of 0xFF */
    std::vector<std::uint8_t> file = pcx_file(enc, {});
    std::vector<std::uint8_t> buffer(surface_buffer_size + 16, 0);
    Palette palette{};
    PcxLoadResult r = decode_pcx(file.data(), file.size(), buffer.data(), surface_buffer_size, palette);
    EXPECT_EQ(r.pixels_written, surface_buffer_size);
    EXPECT_TRUE(r.buffer_full);
    for (std::size_t i = surface_buffer_size; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0);
}

TEST(PcxFile, LoaderMatchesTheMemoryDecoderAndReportsMissingFiles) {
    TempFolder dir;
    std::vector<std::uint8_t> pal(768);
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> enc;
    // Values under 192 are single pixels, so 40,000 encoded bytes must give exactly 40,000 pixels.
    for (int i = 0; i < 40000; ++i) enc.push_back(static_cast<std::uint8_t>((i * 31) % 192));
    std::vector<std::uint8_t> file = pcx_file(enc, pal);
    write_bytes(dir.file("pic.pcx"), file);

    // Both buffers start with the same fill, so comparing them whole also proves that the two
    // decoders leave the same tail alone.
    std::vector<std::uint8_t> a(surface_buffer_size, 1), b(surface_buffer_size, 1);
    Palette pa{}, pb{};
    PcxLoadResult ra = load_pcx(dir.file("pic.pcx").c_str(), a.data(), a.size(), pa);
    PcxLoadResult rb = decode_pcx(file.data(), file.size(), b.data(), b.size(), pb);
    EXPECT_TRUE(ra.opened);
    EXPECT_EQ(ra.pixels_written, 40000u);
    EXPECT_EQ(ra.pixels_written, rb.pixels_written);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::memcmp(pa, pb, sizeof pa), 0);
    EXPECT_EQ(ra.palette_marker, 12);
    EXPECT_EQ(ra.bits_per_pixel, 8);
    EXPECT_EQ(ra.planes, 1);

    /* The DOS way of finding names: the wrong case still finds the file. */
    PcxLoadResult rc = load_pcx(dir.file("PIC.PCX").c_str(), a.data(), a.size(), pa);
    EXPECT_TRUE(rc.opened);

    std::vector<std::uint8_t> untouched(16, 0x77);
    Palette pu;
    std::memset(pu, 0x33, sizeof pu);
    PcxLoadResult rm = load_pcx(dir.file("missing.pcx").c_str(), untouched.data(), untouched.size(), pu);
    EXPECT_FALSE(rm.opened);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(16, 0x77));
    EXPECT_EQ(pu[0][0], 0x33);
    EXPECT_FALSE(load_pcx(dir.path.c_str(), untouched.data(), untouched.size(), pu).opened);
}

TEST(PcxFile, RunsSplitBetweenReadsDecodeAsInMemory) {
    /* Count and value pairs all through the file, after 0 or 1 single
       pixels: in one of the two alignments some count byte is the last byte
       of a read from disk and its value byte the first of the next. */
    TempFolder dir;
    // The header is 128 bytes, so count bytes fall on even file offsets with no lead and on odd
    // ones with a lead of one.
    for (int lead = 0; lead < 2; ++lead) {
        std::vector<std::uint8_t> enc(static_cast<std::size_t>(lead), 7);
        for (int i = 0; i < 20000; ++i) {
            // Counts 3, 4, 5 in turn give 79,999 pixels. The values, i * 5, also pass 0xC0, so a
            // reader that loses its place takes a value for a count and the results part.
            enc.push_back(static_cast<std::uint8_t>(0xC3 + i % 3));
            enc.push_back(static_cast<std::uint8_t>(i * 5));
        }
        std::vector<std::uint8_t> file = pcx_file(enc, {});
        write_bytes(dir.file("runs.pcx"), file);
        std::vector<std::uint8_t> a(surface_buffer_size, 1), b(surface_buffer_size, 1);
        Palette pa{}, pb{};
        PcxLoadResult ra = load_pcx(dir.file("runs.pcx").c_str(), a.data(), a.size(), pa);
        PcxLoadResult rb = decode_pcx(file.data(), file.size(), b.data(), b.size(), pb);
        EXPECT_EQ(ra.pixels_written, rb.pixels_written) << "lead " << lead;
        EXPECT_EQ(ra.pixel_bytes_consumed, rb.pixel_bytes_consumed) << "lead " << lead;
        EXPECT_EQ(ra.buffer_full, rb.buffer_full) << "lead " << lead;
        EXPECT_EQ(a, b) << "lead " << lead;
        /* 20000 runs of 3, 4 and 5 pixels overflow the buffer. */
        EXPECT_TRUE(ra.buffer_full) << "lead " << lead;
    }
}

/* Hands out a file in pieces of at most `piece` bytes, counting the reads. */
struct PieceReader {
    // Borrowed: the vector must outlive the reader, and the pointers handed out lead into it.
    const std::vector<std::uint8_t>* file;
    std::size_t piece;
    std::size_t reads = 0;
};

const std::uint8_t* read_in_pieces(void* context, std::int64_t offset, std::size_t n, std::size_t* got) {
    PieceReader* r = static_cast<PieceReader*>(context);
    ++r->reads;
    *got = 0;
    // At or beyond the end the answer is null with `*got` 0; short answers before that are normal,
    // and the decoder has to ask again for the rest.
    if (offset < 0 || static_cast<std::size_t>(offset) >= r->file->size()) return nullptr;
    std::size_t left = r->file->size() - static_cast<std::size_t>(offset);
    *got = std::min({n, left, r->piece});
    return r->file->data() + offset;
}

TEST(PcxPieces, AnyPieceSizeDecodesAsTheWholeFile) {
    /* Count and value pairs, single pixels and count bytes 0xC0 mixed, so
       with every piece size some count byte ends a piece; a palette of
       distinct bytes, so a palette put together wrongly is seen. */
    std::vector<std::uint8_t> enc;
    // Counts run from 0 to 4, 2 on average, so 3,000 runs give 6,000 pixels, and every third step
    // adds a single one: 7,000 in all. That is more than the capacity of 1,000 tried below, so
    // both a full and an unfilled buffer are met.
    for (int i = 0; i < 3000; ++i) {
        if (i % 3 == 0) enc.push_back(static_cast<std::uint8_t>(i % 192));
        enc.push_back(static_cast<std::uint8_t>(0xC0 + i % 5));
        enc.push_back(static_cast<std::uint8_t>(i * 11));
    }
    std::vector<std::uint8_t> pal(768);
    // i * 5 alone repeats every 256 bytes; adding i / 256 makes the three blocks differ, so a
    // block put in another's place is seen.
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(i * 5 + i / 256);
    const std::vector<std::uint8_t> file = pcx_file(enc, pal);

    for (std::size_t capacity : {surface_buffer_size, std::size_t{1000}}) {
        std::vector<std::uint8_t> whole(capacity, 0x5A);
        Palette whole_palette;
        std::memset(whole_palette, 0x33, sizeof whole_palette);
        PcxDecodeResult w = pcx_decode(file.data(), file.size(), whole.data(), capacity, whole_palette);
        ASSERT_TRUE(w.palette_read);
        ASSERT_EQ(w.buffer_full, capacity == 1000);

        for (std::size_t piece : {1, 2, 3, 7, 64, 127, 128, 129, 4096}) {
            SCOPED_TRACE("capacity " + std::to_string(capacity) + ", pieces of " + std::to_string(piece));
            PieceReader pieces{&file, piece};
            std::vector<std::uint8_t> out(capacity, 0x5A);
            Palette palette;
            std::memset(palette, 0x33, sizeof palette);
            PcxDecodeResult r = pcx_decode_from(static_cast<std::int64_t>(file.size()),
                                                PcxByteReader{read_in_pieces, &pieces}, out.data(), capacity,
                                                palette);
            EXPECT_EQ(r.file_size, w.file_size);
            EXPECT_EQ(r.bits_per_pixel, 8);
            EXPECT_EQ(r.planes, 1);
            EXPECT_EQ(r.palette_marker, 12);
            EXPECT_EQ(r.pixels_written, w.pixels_written);
            EXPECT_EQ(r.pixel_bytes_consumed, w.pixel_bytes_consumed);
            EXPECT_EQ(r.buffer_full, w.buffer_full);
            EXPECT_TRUE(r.palette_read);
            EXPECT_EQ(out, whole);
            EXPECT_EQ(std::memcmp(palette, whole_palette, sizeof palette), 0);
            /* The pieces really were that small: the header and the palette
               alone take this many reads. */
            EXPECT_GE(pieces.reads, (128 + piece - 1) / piece + (765 + piece - 1) / piece);
        }
    }
}

TEST(TableFile, FillsOnlyWhatTheFileHoldsWithinTheCapacity) {
    TempFolder dir;
    std::vector<std::uint8_t> table(65535);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i * 13 + 1);
    write_bytes(dir.file("fog.tbl"), table);
    // The table is shorter than the buffer, so byte 65,535 must keep its fill; the name in
    // capitals finds the file written in lower case.
    std::vector<std::uint8_t> buffer(table_buffer_size, 0xEE);
    TableLoadResult r = load_table_file(dir.file("FOG.TBL").c_str(), buffer.data(), buffer.size());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.bytes_read, 65535u);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), buffer.begin()));
    EXPECT_EQ(buffer[65535], 0xEE);

    std::vector<std::uint8_t> big(70000, 9);
    write_bytes(dir.file("big.tbl"), big);
    std::vector<std::uint8_t> small(100, 0);
    // Ten guard bytes follow the 100 the loader is told of. The result still reports the file's
    // full 70,000 bytes, so a caller can tell that the table was cut.
    small.resize(110, 0xEE);
    r = load_table_file(dir.file("big.tbl").c_str(), small.data(), 100);
    EXPECT_EQ(r.bytes_read, 100u);
    EXPECT_EQ(r.file_size, 70000);
    EXPECT_EQ(small[100], 0xEE);
}

TEST(TableFile, FileLengthKeepsThePosition) {
    TempFolder dir;
    std::vector<std::uint8_t> bytes(50);
    // Byte i holds i, so the value read after file_length is the position itself: 10, where fread
    // stopped.
    for (int i = 0; i < 50; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    write_bytes(dir.file("f"), bytes);
    std::FILE* f = std::fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char skip[10];
    ASSERT_EQ(std::fread(skip, 1, 10, f), 10u);
    EXPECT_EQ(file_length(f), 50);
    EXPECT_EQ(std::fgetc(f), 10);
    std::fclose(f);
}

}  // namespace
