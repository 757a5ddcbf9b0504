/* import_pcx_test.cpp - PCX pictures in the importer: what a file is, the
   PCX of each depth decoded as a photo, and the 320 x 200, 256-colour PCX
   that keeps its pixels and palette. */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "importer/decoders.h"
#include "importer/import.h"
#include "machine/vga_colours.h"
#include "pcx/pcx_encode.h"
#include "pcx/picture_kind.h"
#include "test_support.h"
#include "tools/photo_encoders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/* A PCX of any depth: the header's fields, then each line's planes stored
   one byte a run (a count of 1 before each byte), so any byte value is
   fine; `lines` holds each line's bytes, planes in turn.  `marker` adds
   the 256-colour trailer with `palette` (8-bit values). */
Bytes pcx(int width, int height, int bits, int planes, int bytes_per_line, const Bytes& lines,
          const Bytes& header_palette = {}, bool marker = false, const Bytes& palette = {}) {
    Bytes out(128, 0);
    out[0] = 10, out[1] = 5, out[2] = 1, out[3] = static_cast<std::uint8_t>(bits);
    out[8] = static_cast<std::uint8_t>(width - 1), out[9] = static_cast<std::uint8_t>((width - 1) >> 8);
    out[10] = static_cast<std::uint8_t>(height - 1), out[11] = static_cast<std::uint8_t>((height - 1) >> 8);
    std::copy(header_palette.begin(), header_palette.end(), out.begin() + 16);
    out[65] = static_cast<std::uint8_t>(planes);
    out[66] = static_cast<std::uint8_t>(bytes_per_line), out[67] = static_cast<std::uint8_t>(bytes_per_line >> 8);
    for (std::uint8_t b : lines) out.push_back(0xC1), out.push_back(b);
    if (marker) {
        out.push_back(12);
        Bytes block = palette;
        block.resize(768, 0);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

/* ---- what a file is ---- */

struct KindCase {
    const char* name;
    Bytes file;
    PictureKind kind;
    const char* text;
};

Bytes jpeg_start() { return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}; }
Bytes screen_picture() {
    std::vector<std::uint8_t> pixels(64000, 7);
    std::uint8_t palette[256][3] = {};
    return encode_pcx_picture(pixels.data(), 320, 200, palette);
}
Bytes with_byte(Bytes b, std::size_t at, std::uint8_t v) {
    b[at] = v;
    return b;
}

class PictureKindText : public ::testing::TestWithParam<KindCase> {};

TEST_P(PictureKindText, SaysWhatTheFileIs) {
    const KindCase& c = GetParam();
    const int marker = c.file.size() >= 769 ? c.file[c.file.size() - 769] : -1;
    PictureFacts facts = picture_facts(c.file.data(), c.file.size(), static_cast<std::int64_t>(c.file.size()), marker);
    EXPECT_EQ(facts.kind, c.kind);
    EXPECT_EQ(picture_kind_text(facts), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PictureKindText,
    ::testing::Values(
        KindCase{"empty", {}, PictureKind::empty, "is empty"},
        KindCase{"text", Bytes(200, 'a'), PictureKind::other, "is not a PCX picture"},
        KindCase{"short_header", Bytes{10, 5, 1, 8}, PictureKind::other, "is not a PCX picture"},
        KindCase{"jpeg", jpeg_start(), PictureKind::jpeg, "is a JPEG picture, not a PCX"},
        KindCase{"png", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, PictureKind::png, "is a PNG picture, not a PCX"},
        KindCase{"gif", Bytes{'G', 'I', 'F', '8', '9', 'a'}, PictureKind::gif, "is a GIF picture, not a PCX"},
        KindCase{"webp", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}, PictureKind::webp, "is a WebP picture, not a PCX"},
        KindCase{"riff_not_webp", Bytes{'R', 'I', 'F', 'F', 1, 2, 3, 4, 'A', 'V', 'I', ' '}, PictureKind::other, "is not a PCX picture"},
        KindCase{"bmp", Bytes{'B', 'M', 0, 0}, PictureKind::bmp, "is a BMP picture, not a PCX"},
        KindCase{"tiff", Bytes{'M', 'M', 0, '*'}, PictureKind::tiff, "is a TIFF picture, not a PCX"},
        KindCase{"tiff_little_endian", Bytes{'I', 'I', '*', 0}, PictureKind::tiff, "is a TIFF picture, not a PCX"},
        KindCase{"screen", screen_picture(), PictureKind::pcx, "is a 320 x 200, 256-colour PCX picture"},
        KindCase{"other_size", pcx(640, 480, 8, 1, 640, {}, {}, true), PictureKind::pcx, "is a 640 x 480 PCX picture"},
        KindCase{"no_palette", pcx(320, 200, 8, 1, 320, Bytes(1000, 0)), PictureKind::pcx,
                 "is a 320 x 200 PCX picture without a 256-colour palette"},
        KindCase{"rgb", pcx(640, 480, 8, 3, 640, {}), PictureKind::pcx, "is a 640 x 480 PCX picture (24-bit, 3 planes), not a 256-colour one"},
        KindCase{"ega", pcx(320, 200, 1, 4, 40, {}), PictureKind::pcx, "is a 320 x 200 PCX picture (4-bit, 4 planes), not a 256-colour one"},
        KindCase{"mono", pcx(16, 16, 1, 1, 2, {}), PictureKind::pcx, "is a 16 x 16 PCX picture (1-bit), not a 256-colour one"},
        KindCase{"wrong_maker", with_byte(screen_picture(), 0, 11), PictureKind::other, "is not a PCX picture"},
        KindCase{"unknown_version", with_byte(screen_picture(), 1, 1), PictureKind::other, "is not a PCX picture"},
        KindCase{"unknown_encoding", with_byte(screen_picture(), 2, 2), PictureKind::other, "is not a PCX picture"},
        KindCase{"window_inside_out", with_byte(with_byte(screen_picture(), 4, 0xFF), 5, 0xFF), PictureKind::other,
                 "is not a PCX picture"}),
    [](const auto& info) { return std::string(info.param.name); });

/* ---- each depth decoded as a photo ---- */

struct DepthCase {
    const char* name;
    Bytes file;
    Bytes rgb;   /* the 3 x 2 picture's colours */
};

const Bytes red = {255, 0, 0}, green = {0, 255, 0}, blue = {0, 0, 255}, white = {255, 255, 255}, black = {0, 0, 0};
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
/* Header colours 0..3: black, red, green, blue. */
const Bytes four_colours = cat({black, red, green, blue});

class PcxDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PcxDepths, DecodeToTheirColours) {
    const DepthCase& c = GetParam();
    Photo photo;
    std::string error;
    ASSERT_TRUE(decode_pcx_photo(c.file.data(), c.file.size(), &photo, &error, photo_max_pixels)) << error;
    EXPECT_EQ(photo.width, 3);
    EXPECT_EQ(photo.height, 2);
    EXPECT_EQ(photo.rgb, c.rgb);
    /* decode_photo tells a PCX by its header and reads it the same way. */
    Photo again;
    ASSERT_TRUE(decode_photo(c.file.data(), c.file.size(), &again, &error)) << error;
    EXPECT_EQ(again.rgb, c.rgb);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, PcxDepths,
    ::testing::Values(
        /* 8 bits, lines padded to 4 bytes; the palette's 8-bit values as they are. */
        DepthCase{"palette", pcx(3, 2, 8, 1, 4, {1, 2, 3, 9, 3, 2, 1, 9}, {}, true, cat({black, {255, 1, 2}, {3, 254, 5}, {6, 7, 253}})),
                  cat({{255, 1, 2}, {3, 254, 5}, {6, 7, 253}, {6, 7, 253}, {3, 254, 5}, {255, 1, 2}})},
        /* 24 bits: red, green, blue planes of 4 bytes each line. */
        DepthCase{"rgb", pcx(3, 2, 8, 3, 4, {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 255, 0, 10, 0, 255, 0, 20, 0, 255, 0, 30, 0}),
                  cat({red, green, blue, white, black, {10, 20, 30}})},
        /* 1 bit: black and white, the top bit first. */
        DepthCase{"mono", pcx(3, 2, 1, 1, 2, {0xA0, 0, 0x5F, 0xFF}), cat({white, black, white, black, white, black})},
        /* 2 bits in one plane, the header's colours. */
        DepthCase{"two_bits", pcx(3, 2, 2, 1, 2, {0x1B, 0, 0xE4, 0}, four_colours), cat({black, red, green, blue, green, red})},
        /* 4 bits in one plane, the header's colours. */
        DepthCase{"four_bits", pcx(3, 2, 4, 1, 2, {0x01, 0x20, 0x32, 0x10}, four_colours), cat({black, red, green, blue, green, red})},
        /* 1 bit in 2 planes: plane 0 the low bit. */
        DepthCase{"two_planes", pcx(3, 2, 1, 2, 2, {0x40, 0, 0x20, 0, 0xE0, 0, 0xA0, 0}, four_colours), cat({black, red, green, blue, red, blue})},
        /* 1 bit in 4 planes with no header colours: the EGA's. */
        DepthCase{"ega", pcx(3, 2, 1, 4, 2, {0x80, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0, 0xE0, 0, 0xE0, 0, 0xE0, 0}),
                  cat({{0, 0, 170}, black, black, white, white, white})}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    Bytes file;
    const char* reason;
};

class PcxRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PcxRefusals, SayWhy) {
    const RefusalCase& c = GetParam();
    Photo photo;
    std::string error;
    EXPECT_FALSE(decode_pcx_photo(c.file.data(), c.file.size(), &photo, &error, 1000));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(photo.rgb.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, PcxRefusals,
    ::testing::Values(
        RefusalCase{"jpeg", jpeg_start(), "a JPEG picture, not a PCX"},
        RefusalCase{"text", Bytes(300, 'x'), "not a PCX picture"},
        RefusalCase{"two_planes_of_8", pcx(3, 2, 8, 2, 4, Bytes(16, 0)), "8 bits a pixel in 2 planes, which quorvel-import does not read"},
        RefusalCase{"no_palette", pcx(3, 2, 8, 1, 4, Bytes(8, 0)), "without its 256-colour palette"},
        RefusalCase{"too_large", pcx(100, 20, 8, 3, 100, {}), "100 x 20 pixels, more than the 1,000 accepted"},
        RefusalCase{"lines_too_short", pcx(3, 2, 8, 3, 2, Bytes(12, 0)), "2 bytes a line for 3 pixels"},
        RefusalCase{"truncated", pcx(3, 2, 8, 3, 4, Bytes(13, 0)), "truncated (1 of its 2 rows)"}),
    [](const auto& info) { return std::string(info.param.name); });

/* ---- the picture the demo shows as it is ---- */

/* A 320 x 200 picture in a palette of distinct colours whose file bytes
   have their low two bits set, which the demo never sees. */
Bytes own_picture() {
    std::vector<std::uint8_t> pixels(64000);
    for (int i = 0; i < 64000; ++i) pixels[i] = static_cast<std::uint8_t>((i % 320) * 3 / 4 + (i / 320) / 8);
    std::uint8_t palette[256][3];
    for (int i = 0; i < 256; ++i) palette[i][0] = i % 64, palette[i][1] = (i * 7) % 64, palette[i][2] = 63 - i % 64;
    Bytes file = encode_pcx_picture(pixels.data(), 320, 200, palette);
    for (std::size_t i = file.size() - 768; i < file.size(); ++i) file[i] |= 3;
    return file;
}

TEST(DemoPicture, OnlyWhatTheDemoReadsAsItIsIsKept) {
    const Bytes own = own_picture();
    Bytes one_more = own;   /* a pixel byte more before the trailer: 64,001 pixels */
    one_more.insert(one_more.end() - 769, 1);
    std::vector<std::uint8_t> small(16 * 8, 1);
    std::uint8_t palette[256][3] = {};
    const struct {
        const char* name;
        Bytes file;
        bool kept;
    } cases[] = {
        {"own", own, true},
        {"other_size", encode_pcx_picture(small.data(), 16, 8, palette), false},
        {"no_marker", with_byte(own, own.size() - 769, 0), false},
        {"three_planes_said", with_byte(own, 65, 3), false},
        {"decodes_past_64000", one_more, false},
        {"truncated", Bytes(own.begin(), own.begin() + 30000), false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_demo_picture(c.file), c.kept) << c.name;
}

TEST(DemoPicture, KeepsItsBytesAndLightsItsOwnBrightness) {
    const Bytes own = own_picture();
    ImportSettings settings;
    settings.threads = 2;
    ImportResult result;
    import_demo_picture(own, nullptr, settings, &result);
    EXPECT_EQ(result.colour_file, own);

    /* What the demo loads from it: its pixels, entries 0..254, 255 black. */
    std::vector<std::uint8_t> pixels(surface_buffer_size);
    Palette loaded = {};
    PcxLoadResult r = decode_pcx(own.data(), own.size(), pixels.data(), pixels.size(), loaded);
    ASSERT_EQ(r.pixels_written, 64000u);
    EXPECT_TRUE(std::equal(result.colour.begin(), result.colour.end(), pixels.begin()));
    EXPECT_EQ(std::memcmp(result.palette, loaded, sizeof loaded), 0);
    EXPECT_EQ(result.palette[255][0] | result.palette[255][1] | result.palette[255][2], 0);

    /* Heights: the importer's rule over the colours as the screen shows them. */
    std::vector<std::uint8_t> shown(64000 * 3), heights(64000);
    for (int i = 0; i < 64000; ++i)
        for (int c = 0; c < 3; ++c) shown[3 * i + c] = vga_dac_to_8bit(loaded[pixels[i]][c]);
    make_height_picture(shown.data(), settings.relief, settings.smoothing, heights.data());
    EXPECT_EQ(result.height, heights);
    std::vector<std::uint8_t> height_pixels(surface_buffer_size);
    Palette grey;
    decode_pcx(result.height_file.data(), result.height_file.size(), height_pixels.data(), height_pixels.size(), grey);
    EXPECT_TRUE(std::equal(heights.begin(), heights.end(), height_pixels.begin()));

    /* The table is harnex's for the file. */
    std::vector<std::uint8_t> shade(table_buffer_size);
    shade_table_for_picture(own, shade.data());
    ASSERT_EQ(result.table_file.size(), shade_file_size);
    EXPECT_TRUE(std::equal(result.table_file.begin(), result.table_file.end(), shade.begin()));

    /* --relief and a --height picture reach the heights, never the colours. */
    ImportSettings flat = settings;
    flat.relief = 0;
    ImportResult flat_result;
    import_demo_picture(own, nullptr, flat, &flat_result);
    EXPECT_EQ(flat_result.height, std::vector<std::uint8_t>(64000, 64));
    EXPECT_EQ(flat_result.colour_file, own);
    Photo bright{2, 2, Bytes(12, 255)};
    ImportSettings steeper = settings;
    steeper.relief = 0.4;
    ImportResult from_photo;
    import_demo_picture(own, &bright, steeper, &from_photo);
    EXPECT_EQ(from_photo.height, std::vector<std::uint8_t>(64000, 166));   /* 64 + 0.4 x 255 */
    EXPECT_EQ(from_photo.colour_file, own);
    EXPECT_EQ(from_photo.table_file, result.table_file);
}

/* A 24-bit PCX of a photo is that photo: the same pixels as its PNG. */
TEST(PcxPhoto, TwentyFourBitsAreThePhotosPixels) {
    Bytes rgb(37 * 23 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
    Bytes file = photo_encoders::pcx24(rgb.data(), 37, 23);
    Photo photo;
    std::string error;
    ASSERT_TRUE(decode_photo(file.data(), file.size(), &photo, &error)) << error;
    EXPECT_EQ(photo.width, 37);
    EXPECT_EQ(photo.height, 23);
    EXPECT_EQ(photo.rgb, rgb);
}

}  // namespace
