/* Palette files: every form harnex reads, recognised by content or
   forced, and the damaged ones refused with what they looked like.  One
   table: each row a file made here from its parts, and what must come of
   it.  The indexed PNG is written by libpng, not by harnex's own writer. */
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "generator/indexed_png.h"
#include "generator/palette_file.h"
#include "generator/wad_file.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/* Colour i of the test palette at 8 bits; its 6-bit form is each channel >> 2. */
std::uint8_t channel(int i, int c) { return std::uint8_t(c == 0 ? i : c == 1 ? 255 - i : (i * 7 + 3) & 255); }

// Three bytes a colour, red first, so the default makes 768 bytes. Colour 0 comes out as 0, 255,
// 3; its 255 is what the forced vga6 row below is refused for.
Bytes palette_8bit(int count = 256) {
    Bytes p;
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c) p.push_back(channel(i, c));
    return p;
}

Bytes palette_6bit() {
    Bytes p = palette_8bit();
    for (std::uint8_t& v : p) v >>= 2;
    return p;
}

// A literal passes through std::string, which ends it at its first zero byte: "PWAD\1\0" gives
// five bytes, the letters and a 1.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes colour_lines(int count, const char* separator, const char* end, bool names) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += std::to_string(channel(i, 0)) + separator + std::to_string(channel(i, 1)) + separator +
             std::to_string(channel(i, 2));
        if (names) s += std::string(separator) + "colour " + std::to_string(i);
        s += end;
    }
    return text(s);
}

// The count in the header and the number of colour lines come from the same argument, so they
// agree here; the rows that need them to differ cut the result or join a line to it.
Bytes jasc(int count, const char* end) {
    return joined({text(std::string("JASC-PAL") + end + "0100" + end + std::to_string(count) + end),
                   colour_lines(count, " ", end, false)});
}

Bytes gpl(int count) {
    return joined({text("GIMP Palette\nName: test\nColumns: 16\n# a comment\n\n"),
                   colour_lines(count, "\t", "\n", true), text("# the end\n")});
}

Bytes wad(const std::vector<std::pair<std::string, Bytes>>& lumps, const char* kind = "PWAD") {
    std::vector<WadLump> list;
    // Bound by reference so that data.data() points into the caller's lumps; a copy made by the
    // loop would be gone before make_pwad reads the pointers.
    for (const auto& [name, data] : lumps) list.push_back({name, data.data(), data.size()});
    Bytes w = make_pwad(list);
    std::memcpy(w.data(), kind, 4);
    return w;
}

// The palette, a two-byte shade count with its low byte first, one 256-byte table per shade and a
// last block of 65,536 bytes: for 32 shades 768 + 2 + 8,192 + 65,536 = 74,498 bytes.
Bytes build_dat(int shades) {
    Bytes d = palette_6bit();
    d.push_back(std::uint8_t(shades));
    d.push_back(std::uint8_t(shades >> 8));
    d.resize(d.size() + std::size_t(shades) * 256 + 65536, 7);
    return d;
}

// The four bytes after the first 768 hold the colour count, high byte first, then 0xff twice. For
// 16 they are 0, 16, 255, 255. All 256 colours remain in the file, so the reader must drop those
// past the count itself.
Bytes act772(int count) {
    Bytes a = palette_8bit();
    a.insert(a.end(), {std::uint8_t(count >> 8), std::uint8_t(count), 0xff, 0xff});
    return a;
}

/* An indexed PNG of 4 x 2 pixels with `count` palette entries, by libpng. */
Bytes libpng_indexed(int count) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = png_uint_32(count);
    Bytes colours = palette_8bit(count);
    // The indexes reach 3, so `count` must be at least 4 for every pixel to have a colour.
    std::uint8_t pixels[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    // libpng is called twice: with no buffer it only reports the size needed, then it writes into
    // a buffer of that size and stores the bytes really used, to which the result is trimmed.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, colours.data());
    Bytes png(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, colours.data()));
    png.resize(size);
    return png;
}

/* The PNG with its first chunk of `type` changed by `change`, which is
   given the offset of the chunk's length field. */
Bytes with_chunk_changed(Bytes png, const char* type, const std::function<void(Bytes*, std::size_t)>& change) {
    // The walk starts after the 8-byte signature. A chunk is a 4-byte length, high byte first, a
    // 4-byte type, its data and a 4-byte CRC, so the next one lies 12 + length further on.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        std::size_t length =
            std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) {
            change(&png, at);
            return png;
        }
        at += 12 + length;
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return png;
}

Bytes rgb_png() {
    Bytes pixels(4 * 2 * 3, 90);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    Bytes png(size);
    png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr);
    png.resize(size);
    return png;
}

// For a refused row `read_as` is detect and `error` is compared; for a row that is read, `error`
// stays empty and `count` and `bits` are compared instead.
struct Case {
    const char* what;
    Bytes file;
    PaletteFileFormat forced;
    PaletteFileFormat read_as; /* detect: refused */
    int count;                 /* colours read */
    int bits;
    const char* error; /* part of the refusal */
};

std::vector<Case> cases() {
    using F = PaletteFileFormat;
    Bytes playpal = palette_8bit();
    // Thirteen more palettes, filled with 1 to 13, follow the test palette. Taking any palette but
    // the first would give flat colours and fail the comparison.
    for (int n = 1; n < 14; ++n) playpal.insert(playpal.end(), 768, std::uint8_t(n));
    Bytes pcx = pcx_file({0xc1, 0}, palette_8bit());
    Bytes pcx_no_marker = pcx;
    pcx_no_marker[pcx.size() - 769] = 0;
    Bytes pcx_4bit = pcx;
    pcx_4bit[3] = 4;
    Bytes jasc_short = jasc(256, "\r\n");
    // A CRLF colour line is at most 13 bytes, so 40 bytes take away at least three whole lines
    // while the header still promises 256.
    jasc_short.resize(jasc_short.size() - 40);
    Bytes wad_playpal = wad({{"COLORMAP", Bytes(8704, 1)}, {"PLAYPAL", playpal}, {"E1M1", Bytes(4)}}, "IWAD");
    Bytes wad_cut = wad_playpal;
    // The directory comes last and an entry is 16 bytes, so losing 10 leaves the final entry
    // incomplete.
    wad_cut.resize(wad_cut.size() - 10);
    Bytes wad_lump_past_end = wad({{"PLAYPAL", playpal}});
    // The directory begins after the 12-byte header and the one lump; in its entry the size
    // follows a 4-byte offset. 10,752 is 0x2A00, so setting bytes 0 and 2 gives 0xFF2AFF, far
    // beyond the file.
    wad_lump_past_end[12 + playpal.size() + 4] = 0xff; /* PLAYPAL's size, low byte */
    wad_lump_past_end[12 + playpal.size() + 6] = 0xff;
    Bytes png16 = libpng_indexed(16);
    // The first data byte lies 8 past the chunk's start. One bit of it is flipped and the stored
    // CRC left alone, so the two disagree.
    Bytes png_bad_crc = with_chunk_changed(png16, "PLTE", [](Bytes* p, std::size_t at) { (*p)[at + 8] ^= 1; });
    Bytes png_no_plte = with_chunk_changed(png16, "PLTE", [](Bytes* p, std::size_t at) {
        std::memcpy(p->data() + at + 4, "tEXt", 4); /* an ancillary chunk in its place, CRC made right */
        // The low byte is the whole length here: 16 colours are 48 bytes. The CRC covers type and
        // data but not the length field, hence length + 4, and is stored high byte first.
        std::size_t length = (*p)[at + 3];
        std::uint32_t crc = png_crc32(p->data() + at + 4, length + 4);
        for (int k = 0; k < 4; ++k) (*p)[at + 8 + length + k] = std::uint8_t(crc >> (24 - 8 * k));
    });
    Bytes png_cut = png16;
    // The signature and IHDR take 8 + 25 = 33 bytes, so the cut falls 7 bytes into the next chunk,
    // before its type is complete.
    png_cut.resize(40);
    Bytes six = palette_6bit();
    Bytes gpl_bad = text("GIMP Palette\n1 2 3 ok\n4 five 6 no\n");
    // Colour 256 wraps to the valid channels 0, 255, 3, so the number of colours is the only thing
    // wrong.
    Bytes gpl_too_many = gpl(257);
    Bytes build_wrong_size = build_dat(32);
    build_wrong_size.pop_back();
    Bytes build_8bit = build_dat(32);
    // Byte 5 is the blue of colour 1. The size still fits the Build form, so it is the value over
    // 63 that gets refused.
    build_8bit[5] = 200;
    return {
        {"PCX picture", pcx, F::detect, F::pcx, 256, 8, ""},
        {"PCX without its palette marker", pcx_no_marker, F::detect, F::detect, 0, 0,
         "the byte before its last 768 is 0"},
        {"PCX of 4 bits", pcx_4bit, F::detect, F::detect, 0, 0, "4 bits per pixel in 1 planes"},
        {"PCX forced on a JASC file", jasc(256, "\n"), F::pcx, F::detect, 0, 0, "not a PCX picture"},
        {"raw 768 bytes", palette_8bit(), F::detect, F::raw, 256, 8, ""},
        {"raw PLAYPAL of 14 palettes", playpal, F::detect, F::raw, 256, 8, ""},
        {"raw forced, 2 palettes", joined({palette_8bit(), palette_8bit()}), F::raw, F::raw, 256, 8, ""},
        {"raw forced, wrong size", Bytes(700, 1), F::raw, F::detect, 0, 0, "700 bytes"},
        {"vga6 forced", six, F::vga6, F::vga6, 256, 6, ""},
        {"vga6 forced on 8-bit values", palette_8bit(), F::vga6, F::detect, 0, 0, "colour 0 has 255"},
        {"IWAD with PLAYPAL", wad_playpal, F::detect, F::wad, 256, 8, ""},
        {"PWAD without PLAYPAL", wad({{"COLORMAP", Bytes(8704)}, {"MAP01", Bytes(1)}}), F::detect, F::detect, 0, 0,
         "looked for PLAYPAL among its 2 lumps: COLORMAP, MAP01"},
        {"WAD with a short PLAYPAL", wad({{"PLAYPAL", Bytes(100)}}), F::detect, F::detect, 0, 0, "100 bytes"},
        {"WAD cut in its directory", wad_cut, F::detect, F::detect, 0, 0, "runs past its end"},
        {"WAD whose PLAYPAL runs past its end", wad_lump_past_end, F::detect, F::detect, 0, 0, "PLAYPAL lump"},
        {"WAD of its header only", text("PWAD\1\0"), F::detect, F::detect, 0, 0, "shorter than its 12-byte header"},
        {"Build PALETTE.DAT", build_dat(32), F::detect, F::build, 256, 6, ""},
        {"Build PALETTE.DAT of 64 shades", build_dat(64), F::build, F::build, 256, 6, ""},
        {"Build forced, a byte short", build_wrong_size, F::build, F::detect, 0, 0, "768 + 2 + 32 x 256 + 65,536"},
        {"Build with a channel of 200", build_8bit, F::detect, F::detect, 0, 0, "colour 1 has 200"},
        {"JASC-PAL, LF", jasc(256, "\n"), F::detect, F::jasc, 256, 8, ""},
        {"JASC-PAL, CRLF", jasc(256, "\r\n"), F::detect, F::jasc, 256, 8, ""},
        {"JASC-PAL of 16 colours", jasc(16, "\r\n"), F::detect, F::jasc, 16, 8, ""},
        {"JASC-PAL truncated", jasc_short, F::detect, F::detect, 0, 0, "a truncated JASC-PAL palette"},
        {"JASC-PAL of version 0200", text("JASC-PAL\n0200\n1\n1 2 3\n"), F::detect, F::detect, 0, 0, "0200"},
        {"JASC-PAL with a count of 300", text("JASC-PAL\n0100\n300\n"), F::detect, F::detect, 0, 0, "\"300\""},
        {"JASC-PAL with a channel of 256", text("JASC-PAL\n0100\n1\n1 256 3\n"), F::detect, F::detect, 0, 0,
         "line 4 \"1 256 3\""},
        {"JASC-PAL with more lines than its count", joined({jasc(2, "\n"), text("1 1 1\n")}), F::detect, F::detect, 0,
         0, "3 colour lines, more than the 2"},
        {"GIMP palette with comments and tabs", gpl(256), F::detect, F::gpl, 256, 8, ""},
        {"GIMP palette of 40 colours", gpl(40), F::detect, F::gpl, 40, 8, ""},
        {"GIMP palette, a bad line", gpl_bad, F::detect, F::detect, 0, 0, "line 3 \"4 five 6 no\""},
        {"GIMP palette of 257 colours", gpl_too_many, F::detect, F::detect, 0, 0, "more than 256"},
        {"GIMP palette without colours", text("GIMP Palette\r\nName: x\r\n"), F::detect, F::detect, 0, 0,
         "without a colour"},
        {"Adobe .act, 768 bytes", palette_8bit(), F::act, F::act, 256, 8, ""},
        {"Adobe .act, 772 bytes of 16", act772(16), F::detect, F::act, 16, 8, ""},
        {"Adobe .act, 772 bytes, count 0", act772(0), F::detect, F::detect, 0, 0, "count of colours is 0"},
        {"Adobe .act forced, wrong size", Bytes(800), F::act, F::detect, 0, 0, "800 bytes"},
        {"indexed PNG of 16 entries", png16, F::detect, F::png, 16, 8, ""},
        {"PNG with a damaged PLTE", png_bad_crc, F::detect, F::detect, 0, 0, "PLTE chunk's CRC"},
        {"indexed PNG without PLTE", png_no_plte, F::detect, F::detect, 0, 0, "no PLTE chunk before its IDAT"},
        {"truncated PNG", png_cut, F::detect, F::detect, 0, 0, "a truncated PNG"},
        {"truecolour PNG", rgb_png(), F::detect, F::detect, 0, 0, "colour type 2"},
        {"empty file", Bytes(), F::detect, F::detect, 0, 0, "an empty file"},
        {"unknown bytes", Bytes(1000, 9), F::detect, F::detect, 0, 0, "not a palette harnex knows (1000 bytes"},
    };
}

TEST(PaletteFile, EveryFormReadOrRefused) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        EnginePalette palette;
        // A count no file can have: it shows that a refused file left the palette alone.
        palette.count = -1;
        PaletteFileFormat found = PaletteFileFormat::detect;
        std::string error;
        const bool ok = palette_from_bytes(c.file.data(), c.file.size(), c.forced, &palette, &found, &error);
        if (c.read_as == PaletteFileFormat::detect) {
            EXPECT_FALSE(ok);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(palette.count, -1); /* untouched */
            continue;
        }
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(found, c.read_as);
        EXPECT_EQ(palette.count, c.count);
        EXPECT_EQ(palette.bits, c.bits);
        // All 256 entries are compared, not just those read: past the count they must be 0. Values
        // of a 6-bit file stay in 6 bits, so the blue of colour 1, 10 at 8 bits, is expected as 2.
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 3; ++k) {
                const int expected = i >= c.count ? 0 : c.bits == 6 ? channel(i, k) >> 2 : channel(i, k);
                ASSERT_EQ(palette.rgb[i][k], expected) << "colour " << i << " channel " << k;
            }
    }
}

TEST(PaletteFile, FormatNamesRoundTrip) {
    const char* names[] = {"pcx", "raw", "vga6", "wad", "build", "jasc", "gpl", "act", "png"};
    for (const char* name : names) {
        PaletteFileFormat format = PaletteFileFormat::detect;
        ASSERT_TRUE(parse_palette_file_format(name, &format)) << name;
        EXPECT_STREQ(palette_file_format_name(format), name);
    }
    // Set to a real format so that the last line shows both refusals left it unchanged. Names are
    // matched in lower case, and "detect" is no name a caller may give.
    PaletteFileFormat format = PaletteFileFormat::pcx;
    EXPECT_FALSE(parse_palette_file_format("detect", &format));
    EXPECT_FALSE(parse_palette_file_format("PCX", &format));
    EXPECT_EQ(format, PaletteFileFormat::pcx);
}

TEST(PaletteFile, FilesThatAreNotPalettesAreRefusedBeforeReading) {
    TempFolder folder;
    write_bytes(folder.file("pal.jasc"), jasc(8, "\r\n"));
    EnginePalette palette;
    PaletteFileFormat found;
    std::string error;
    ASSERT_TRUE(read_palette_file(folder.file("pal.jasc"), PaletteFileFormat::detect, &palette, &found, &error))
        << error;
    EXPECT_EQ(palette.count, 8);
    // A folder, a device and a missing name each need their own message; the device and the folder
    // exist, so a check for existence alone would let them through.
    const struct {
        std::string path;
        const char* error;
    } refused[] = {
        {folder.path, "a folder"},
        {"/dev/null", "not a regular file"},
        {folder.file("missing.pal"), "No such file"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        EXPECT_FALSE(read_palette_file(r.path, PaletteFileFormat::detect, &palette, &found, &error));
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

}  // namespace
