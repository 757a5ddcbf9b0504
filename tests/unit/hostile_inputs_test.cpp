/* hostile_inputs_test.cpp - what the toolkit's loaders do with hostile files.

   One table of picture files and one of table files, modelled on the bugs
   of trusted PCX readers: sizes around the header and the 897-byte trailer,
   a count byte where the marker is, runs that would run past the buffer, a
   header that claims a huge picture, 50 MB of noise, and things that are not
   regular files at all.  Each row is loaded into a heap buffer of exactly
   the caller's capacity (so AddressSanitizer sees one byte too many) that is
   filled with a pattern first; the row says what the loader must report,
   and every byte it did not report as written must still hold the pattern.
   The demo's and the generator's answers to the same files are in the
   end-to-end table tests/e2e/hostile_inputs.sh. */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

#include "test_support.h"
#include "toolkit/toolkit.h"

namespace {

std::uint8_t pattern_at(std::size_t i) { return static_cast<std::uint8_t>(0x5A ^ (i * 13)); }

std::vector<std::uint8_t> palette_bytes() {
    std::vector<std::uint8_t> pal(768);
    for (int i = 0; i < 768; ++i) pal[i] = static_cast<std::uint8_t>(255 - i);
    return pal;
}

/* A 128-byte header with the given fields (the loader reads none of them). */
std::vector<std::uint8_t> header(int bits, int planes, int width, int height) {
    std::vector<std::uint8_t> h = pcx_file({}, {});
    h.resize(128);
    h[3] = static_cast<std::uint8_t>(bits);
    h[8] = static_cast<std::uint8_t>((width - 1) & 0xFF);
    h[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    h[10] = static_cast<std::uint8_t>((height - 1) & 0xFF);
    h[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    h[65] = static_cast<std::uint8_t>(planes);
    h[66] = static_cast<std::uint8_t>(width & 0xFF);
    h[67] = static_cast<std::uint8_t>(width >> 8);
    return h;
}

std::vector<std::uint8_t> literal_pixels(std::size_t n) {
    std::vector<std::uint8_t> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i % 191);   /* never 12 as a last byte */
    return p;
}

std::vector<std::uint8_t> concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> trailer(std::uint8_t marker = 12) { return concat({marker}, palette_bytes()); }

/* Deterministic noise (xorshift, eight bytes a step), so a failure can be
   reproduced. */
std::vector<std::uint8_t> noise(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i < n; i += sizeof s) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        std::memcpy(out.data() + i, &s, std::min(sizeof s, n - i));
    }
    return out;
}

/* The whole file in one read: the 50 MB row must not crawl. */
std::vector<std::uint8_t> whole_file(const std::string& path) {
    std::vector<std::uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        out.resize(static_cast<std::size_t>(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        out.resize(std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
    }
    return out;
}

std::vector<std::uint8_t> run_pairs(std::size_t pairs, std::uint8_t count_byte, std::uint8_t value) {
    std::vector<std::uint8_t> p;
    for (std::size_t i = 0; i < pairs; ++i) {
        p.push_back(count_byte);
        p.push_back(value);
    }
    return p;
}

/* Makes the row's file (or folder, FIFO...) and returns its path. */
using Maker = std::function<std::string(const TempFolder&)>;

Maker bytes_file(std::function<std::vector<std::uint8_t>()> bytes) {
    return [bytes](const TempFolder& dir) {
        std::string path = dir.file("input");
        write_bytes(path, bytes());
        return path;
    };
}

struct PictureRow {
    const char* name;
    Maker make;
    bool opened;
    int error;                   /* when not opened */
    std::size_t pixels;          /* pixels_written */
    bool full;
    bool palette;                /* palette_read */
    std::int64_t max_consumed;   /* encoded bytes the decoder may take; -1: any */
    std::function<void(const std::uint8_t*)> check_pixels;
};

std::vector<PictureRow> picture_rows() {
    const std::size_t cap = surface_buffer_size;
    return {
        {"empty", bytes_file([] { return std::vector<std::uint8_t>{}; }), true, 0, 0, false, false, 0, {}},
        {"shorter_than_the_header",
         bytes_file([] {
             std::vector<std::uint8_t> h = header(8, 1, 320, 200);
             h.resize(100);
             return h;
         }),
         true, 0, 0, false, false, 0, {}},
        {"exactly_897_bytes_no_pixels", bytes_file([] { return concat(header(8, 1, 320, 200), trailer()); }), true,
         0, 0, false, true, 0, {}},
        {"exactly_898_bytes_one_pixel",
         bytes_file([] { return concat(concat(header(8, 1, 320, 200), {77}), trailer()); }), true, 0, 1, false,
         true, 1, [](const std::uint8_t* p) { EXPECT_EQ(p[0], 77); }},
        /* The marker is neither decoded nor tested: a valid picture with a
           wrong marker still decodes whole. */
        {"palette_marker_is_0",
         bytes_file([] { return concat(concat(header(8, 1, 320, 200), literal_pixels(surface_pixels)), trailer(0)); }),
         true, 0, surface_pixels, false, true, surface_pixels, {}},
        /* No trailer at all: its last 769 bytes are taken as marker and
           palette, so the picture comes out short. */
        {"no_marker_and_palette",
         bytes_file([] { return concat(header(8, 1, 320, 200), literal_pixels(surface_pixels)); }), true, 0,
         surface_pixels - 769, false, true, surface_pixels - 769, {}},
        /* A count byte as the very last pixel byte takes the marker (12) as
           its value.  63,990 pixels and a count of 10 (0xCA) end the
           picture exactly; count and marker make 63,992 bytes consumed. */
        {"count_byte_as_last_pixel_byte",
         bytes_file([] {
             return concat(concat(concat(header(8, 1, 320, 200), literal_pixels(63990)), {0xCA}), trailer());
         }),
         true, 0, surface_pixels, false, true, 63992,
         [](const std::uint8_t* p) {
             for (std::size_t i = 63990; i < surface_pixels; ++i) EXPECT_EQ(p[i], 12) << i;
         }},
        /* Runs of 63 from start to end: 0xFF pixels far past the buffer.
           1,041 runs of two bytes are the first to pass 65,535 pixels. */
        {"whole_file_of_0xFF", bytes_file([] { return std::vector<std::uint8_t>(10000, 0xFF); }), true, 0, cap, true,
         true, 2 * 1041,
         [](const std::uint8_t* p) {
             for (std::size_t i = 0; i < surface_buffer_size; ++i) ASSERT_EQ(p[i], 0xFF) << i;
         }},
        {"stream_ends_before_64000_pixels",
         bytes_file([] { return concat(concat(header(8, 1, 320, 200), literal_pixels(1000)), trailer()); }), true,
         0, 1000, false, true, 1000, {}},
        /* 24 bits in three planes: 192,000 bytes of planes, no palette;
           3,048 runs of 63 are a little more than that. */
        {"three_planes_24_bit",
         bytes_file([] { return concat(header(8, 3, 320, 200), run_pairs(3048, 0xFF, 0x40)); }), true, 0, cap, true,
         true, -1, {}},
        /* The header's size is ignored: the buffer fills after 1,041 runs. */
        {"header_claims_65535_by_65535",
         bytes_file([] { return concat(concat(header(8, 1, 65535, 65535), run_pairs(20000, 0xFF, 1)), trailer()); }),
         true, 0, cap, true, true, 2 * 1041, {}},
        /* 50 MB of noise: decoding stops once the buffer is full, after a few
           tens of kilobytes, not after 50 MB; 128 KB is a generous bound. */
        {"50_MB_of_noise", bytes_file([] { return noise(50u << 20); }), true, 0, cap, true, true, 2 * (64 << 10),
         {}},
        {"missing_file", [](const TempFolder& dir) { return dir.file("nothing-here.pcx"); }, false, ENOENT, 0, false,
         false, 0, {}},
        {"a_folder",
         [](const TempFolder& dir) {
             std::string path = dir.file("folder.pcx");
             ::mkdir(path.c_str(), 0755);
             return path;
         },
         false, EISDIR, 0, false, false, 0, {}},
        /* A FIFO with no writer: opening it must not wait for one. */
        {"a_fifo",
         [](const TempFolder& dir) {
             std::string path = dir.file("fifo.pcx");
             ::mkfifo(path.c_str(), 0644);
             return path;
         },
         false, EINVAL, 0, false, false, 0, {}},
        {"a_device", [](const TempFolder&) { return std::string("/dev/zero"); }, false, EINVAL, 0, false, false, 0,
         {}},
    };
}

std::vector<std::uint8_t> last_bytes(const std::string& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::streamoff size = in.tellg();
    std::vector<std::uint8_t> out(n);
    in.seekg(size - static_cast<std::streamoff>(n));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
    return out;
}

class HostilePicture : public ::testing::TestWithParam<PictureRow> {};

TEST_P(HostilePicture, LoaderStaysInsideItsBufferAndSaysWhatHappened) {
    const PictureRow& row = GetParam();
    TempFolder dir;
    std::string path = row.make(dir);

    const std::size_t cap = surface_buffer_size;
    std::unique_ptr<std::uint8_t[]> pixels(new std::uint8_t[cap]);   /* exactly the capacity */
    for (std::size_t i = 0; i < cap; ++i) pixels[i] = pattern_at(i);
    Palette palette;
    for (int i = 0; i < 768; ++i) (&palette[0][0])[i] = pattern_at(i);

    PcxLoadResult r = load_pcx(path.c_str(), pixels.get(), cap, palette);
    ASSERT_EQ(r.opened, row.opened);
    if (!row.opened) {
        EXPECT_EQ(r.error, row.error) << std::strerror(r.error);
    }
    EXPECT_EQ(r.pixels_written, row.pixels);
    EXPECT_EQ(r.buffer_full, row.full);
    EXPECT_EQ(r.palette_read, row.palette);
    if (row.max_consumed >= 0) {
        EXPECT_LE(r.pixel_bytes_consumed, row.max_consumed);
    }

    for (std::size_t i = r.pixels_written; i < cap; ++i) ASSERT_EQ(pixels[i], pattern_at(i)) << "byte " << i;
    if (row.check_pixels) row.check_pixels(pixels.get());

    if (row.palette) {
        std::vector<std::uint8_t> block = last_bytes(path, 768);
        for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ((&palette[0][0])[i], block[i] >> 2) << "palette byte " << i;
        for (int i = 255 * 3; i < 768; ++i) EXPECT_EQ((&palette[0][0])[i], pattern_at(i)) << "entry 255 kept";
    } else {
        for (int i = 0; i < 768; ++i) ASSERT_EQ((&palette[0][0])[i], pattern_at(i)) << "palette byte " << i;
    }

    /* The memory decoder gives the file loader's answer on the same bytes. */
    if (row.opened) {
        std::vector<std::uint8_t> bytes = whole_file(path);
        std::unique_ptr<std::uint8_t[]> again(new std::uint8_t[cap]);
        for (std::size_t i = 0; i < cap; ++i) again[i] = pattern_at(i);
        Palette other;
        std::memcpy(other, palette, sizeof other);
        PcxLoadResult m = decode_pcx(bytes.data(), bytes.size(), again.get(), cap, other);
        EXPECT_EQ(m.pixels_written, r.pixels_written);
        EXPECT_EQ(m.pixel_bytes_consumed, r.pixel_bytes_consumed);
        EXPECT_EQ(m.buffer_full, r.buffer_full);
        EXPECT_EQ(m.palette_marker, r.palette_marker);
        EXPECT_EQ(std::memcmp(again.get(), pixels.get(), cap), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostilePicture, ::testing::ValuesIn(picture_rows()),
                         [](const auto& info) { return std::string(info.param.name); });

struct TableRow {
    const char* name;
    Maker make;
    bool opened;
    int error;
    std::int64_t size;
    std::size_t read;
};

Maker table_of(std::size_t n) {
    return bytes_file([n] {
        std::vector<std::uint8_t> t(n);
        for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<std::uint8_t>(i * 7 + (i >> 16));
        return t;
    });
}

class HostileTable : public ::testing::TestWithParam<TableRow> {};

TEST_P(HostileTable, LoaderCopiesAtMostItsCapacity) {
    const TableRow& row = GetParam();
    TempFolder dir;
    std::string path = row.make(dir);
    const std::size_t cap = table_buffer_size;
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[cap]);
    for (std::size_t i = 0; i < cap; ++i) buffer[i] = pattern_at(i);

    TableLoadResult r = load_table_file(path.c_str(), buffer.get(), cap);
    ASSERT_EQ(r.opened, row.opened);
    if (!row.opened) {
        EXPECT_EQ(r.error, row.error);
    }
    EXPECT_EQ(r.file_size, row.size);
    EXPECT_EQ(r.bytes_read, row.read);
    for (std::size_t i = 0; i < r.bytes_read; ++i)
        ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(i * 7 + (i >> 16))) << "byte " << i;
    for (std::size_t i = r.bytes_read; i < cap; ++i) ASSERT_EQ(buffer[i], pattern_at(i)) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileTable,
    ::testing::Values(TableRow{"empty", table_of(0), true, 0, 0, 0},
                      TableRow{"one_byte_short", table_of(65534), true, 0, 65534, 65534},
                      TableRow{"exact_size", table_of(65535), true, 0, 65535, 65535},
                      TableRow{"one_byte_long", table_of(65536), true, 0, 65536, 65536},
                      TableRow{"ten_megabytes", table_of(10u << 20), true, 0, 10 << 20, 65536},
                      TableRow{"a_folder",
                               [](const TempFolder& dir) {
                                   ::mkdir(dir.file("fog.tbl").c_str(), 0755);
                                   return dir.file("fog.tbl");
                               },
                               false, EISDIR, 0, 0},
                      TableRow{"a_device", [](const TempFolder&) { return std::string("/dev/zero"); }, false, EINVAL, 0,
                               0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
