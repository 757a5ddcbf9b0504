/* The importer's decoders: each format's pixels, transparency, the EXIF
   orientations, and a table of files that must be refused with a reason. */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "importer/decoders.h"
#include "importer/orientation.h"
#include "importer/photo.h"
#include "test_support.h"
#include "tools/photo_encoders.h"

namespace {

using photo_encoders::Bytes;

/* A small picture whose every pixel differs from its neighbours. */
Bytes pattern(int w, int h) {
    Bytes rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(y * 53 + 7);
            p[2] = static_cast<std::uint8_t>((x ^ y) * 29);
        }
    return rgb;
}

Photo decode(const Bytes& file, std::string* error = nullptr, std::int64_t max_pixels = photo_max_pixels) {
    Photo photo;
    std::string e;
    bool ok = decode_photo(file.data(), file.size(), &photo, &e, max_pixels);
    if (error) *error = e;
    if (!ok) {
        EXPECT_TRUE(photo.rgb.empty()) << "a refused picture leaves no pixels";
    }
    return photo;
}

TEST(ImportDecode, LosslessFormatsGiveTheExactPixels) {
    const int w = 13, h = 7;   /* odd sizes: no row padding may leak in */
    Bytes rgb = pattern(w, h);
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {{"png", photo_encoders::png(rgb.data(), w, h, 3)},
                 {"webp", photo_encoders::webp(rgb.data(), w, h, 3)},
                 {"gif", photo_encoders::gif(rgb.data(), w, h)},
                 {"gif interlaced", photo_encoders::gif(rgb.data(), w, h, true)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        std::string error;
        Photo photo = decode(c.file, &error);
        ASSERT_EQ(photo.width, w) << error;
        ASSERT_EQ(photo.height, h);
        EXPECT_TRUE(photo.rgb == rgb);
    }
}

TEST(ImportDecode, JpegComesCloseAndGreyBecomesRgb) {
    const int w = 64, h = 48;
    Bytes rgb(std::size_t(w) * h * 3);
    for (int i = 0; i < w * h; ++i) rgb[3 * i] = 200, rgb[3 * i + 1] = 120, rgb[3 * i + 2] = 40;
    Photo colour = decode(photo_encoders::jpeg(rgb.data(), w, h, 95));
    ASSERT_EQ(colour.width, w);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(colour.rgb[3 * 100 + c], rgb[c], 3) << "component " << c;
    Photo grey = decode(photo_encoders::jpeg(rgb.data(), w, h, 95, {}, true));
    ASSERT_EQ(grey.height, h);
    EXPECT_NEAR(grey.rgb[0], 200, 3);
    EXPECT_EQ(grey.rgb[0], grey.rgb[1]);
    EXPECT_EQ(grey.rgb[1], grey.rgb[2]);
}

/* Transparency lies over black in linear light: half coverage of white is
   sRGB 188 (linear 0.5), not 128. */
TEST(ImportDecode, TransparencyLiesOverBlackInLinearLight) {
    Bytes rgba = {255, 255, 255, 128, 255, 255, 255, 0, 10, 200, 30, 255, 255, 255, 255, 255};
    for (int channels : {4}) {
        Bytes files[] = {photo_encoders::png(rgba.data(), 2, 2, channels), photo_encoders::webp(rgba.data(), 2, 2, channels)};
        for (const Bytes& file : files) {
            Photo p = decode(file);
            ASSERT_EQ(p.width, 2);
            EXPECT_NEAR(p.rgb[0], 188, 1);
            EXPECT_EQ(p.rgb[3], 0);
            EXPECT_EQ(p.rgb[6], 10);
            EXPECT_EQ(p.rgb[7], 200);
            EXPECT_EQ(p.rgb[9], 255);
        }
    }
    Bytes rgb = {255, 0, 0, 9, 9, 9, 0, 0, 255, 9, 9, 9};
    const std::uint8_t clear[3] = {9, 9, 9};
    Photo gif = decode(photo_encoders::gif(rgb.data(), 2, 2, false, clear));
    ASSERT_EQ(gif.width, 2);
    EXPECT_EQ(gif.rgb[0], 255);
    EXPECT_EQ(gif.rgb[3] + gif.rgb[4] + gif.rgb[5], 0) << "a transparent GIF pixel shows black";
}

/* A 2 x 1 grid of 16-pixel blocks, red at the left and blue at the right,
   stored as the camera saw it; each orientation must bring red to where
   the tag says the stored left side belongs. */
TEST(ImportDecode, EveryExifOrientationIsTurnedUpright) {
    const int w = 32, h = 16;
    Bytes rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            bool left = x < 16, top = y < 8;
            p[0] = left ? 230 : 20;
            p[1] = top ? 230 : 20;      /* green marks the stored top half */
            p[2] = left ? 20 : 230;
        }
    struct Case {
        int orientation;
        int width, height;
        int red_x, red_y;       /* a point well inside where the red block must be shown */
        int green_x, green_y;   /* a point of the stored top half */
    } cases[] = {
        {1, 32, 16, 4, 8, 8, 2},  {2, 32, 16, 28, 8, 8, 2}, {3, 32, 16, 28, 8, 8, 14}, {4, 32, 16, 4, 8, 8, 14},
        {5, 16, 32, 8, 4, 2, 8},  {6, 16, 32, 8, 4, 14, 8}, {7, 16, 32, 8, 28, 14, 8}, {8, 16, 32, 8, 28, 2, 8},
    };
    for (bool big_endian : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "orientation " << c.orientation << (big_endian ? " MM" : " II"));
            Bytes file = photo_encoders::jpeg(rgb.data(), w, h, 95,
                                              photo_encoders::exif_orientation_block(c.orientation, big_endian));
            Photo p = decode(file);
            ASSERT_EQ(p.width, c.width);
            ASSERT_EQ(p.height, c.height);
            const std::uint8_t* red = &p.rgb[(std::size_t(c.red_y) * p.width + c.red_x) * 3];
            EXPECT_GT(red[0], 150);
            EXPECT_LT(red[2], 100);
            const std::uint8_t* green = &p.rgb[(std::size_t(c.green_y) * p.width + c.green_x) * 3];
            EXPECT_GT(green[1], 150);
        }
}

TEST(ImportDecode, MalformedExifBlocksReadAsUpright) {
    Bytes good = photo_encoders::exif_orientation_block(6, false);
    ASSERT_EQ(exif_orientation(good.data(), good.size()), 6);
    struct Case {
        const char* name;
        Bytes block;
    } cases[] = {
        {"cut inside the entry", Bytes(good.begin(), good.end() - 8)},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 9)},
        {"not Exif", [&] { Bytes b = good; b[0] = 'X'; return b; }()},
        {"bad byte order", [&] { Bytes b = good; b[6] = 'X'; return b; }()},
        {"directory far outside", [&] { Bytes b = good; b[10] = 0xFF; b[11] = 0xFF; b[12] = 0xFF; b[13] = 0x7F; return b; }()},
        {"entry count past the end, no orientation",
         [&] { Bytes b = good; b[14] = 0xFF; b[15] = 0xFF; b[6 + 8 + 2 + 12] = 0x13; return b; }()},
        {"value 9", [&] { Bytes b = good; b[6 + 8 + 2 + 12 + 8] = 9; return b; }()},
        {"type LONG", [&] { Bytes b = good; b[6 + 8 + 2 + 12 + 2] = 4; return b; }()},
    };
    for (const Case& c : cases) EXPECT_EQ(exif_orientation(c.block.data(), c.block.size()), 1) << c.name;
}

/* The CRC-32 PNG chunks carry, bit by bit. */
std::uint32_t png_crc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/* Sets a big-endian 16-bit value in place. */
void put_be16(Bytes* b, std::size_t at, unsigned v) {
    b->at(at) = static_cast<std::uint8_t>(v >> 8);
    b->at(at + 1) = static_cast<std::uint8_t>(v & 0xFF);
}

std::size_t find_marker(const Bytes& b, std::uint8_t marker) {
    for (std::size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker) return i;
    return 0;
}

TEST(ImportDecode, BadFilesAreRefusedWithAReason) {
    Bytes rgb = pattern(40, 30);
    Bytes png = photo_encoders::png(rgb.data(), 40, 30, 3), jpeg = photo_encoders::jpeg(rgb.data(), 40, 30, 90),
          webp = photo_encoders::webp(rgb.data(), 40, 30, 3), gif = photo_encoders::gif(pattern(8, 8).data(), 8, 8);
    auto cut = [](const Bytes& b, std::size_t keep) { return Bytes(b.begin(), b.begin() + keep); };
    auto huge_png = [&] {   /* IHDR width and height at 16 and 20; its CRC must still match */
        Bytes b = png;
        for (int at : {16, 20}) b[at] = 0, b[at + 1] = 0, b[at + 2] = 0x75, b[at + 3] = 0x30;   /* 30,000 */
        std::uint32_t crc = png_crc(&b[12], 17);
        for (int n = 0; n < 4; ++n) b[29 + n] = static_cast<std::uint8_t>(crc >> (24 - 8 * n));
        return b;
    };
    auto huge_jpeg = [&] {
        Bytes b = jpeg;
        std::size_t sof = find_marker(b, 0xC0);
        put_be16(&b, sof + 5, 30000);
        put_be16(&b, sof + 7, 30000);
        return b;
    };
    auto zero_jpeg = [&] {
        Bytes b = jpeg;
        std::size_t sof = find_marker(b, 0xC0);
        put_be16(&b, sof + 5, 0);
        put_be16(&b, sof + 7, 0);
        return b;
    };
    auto gif_screen = [&](unsigned w, unsigned h, bool image_too) {
        Bytes b = gif;
        b[6] = w & 0xFF, b[7] = w >> 8, b[8] = h & 0xFF, b[9] = h >> 8;
        if (image_too) {
            /* The picture's descriptor follows the global colour table. */
            std::size_t desc = 13 + 3 * (std::size_t{2} << (b[10] & 7));
            EXPECT_EQ(b.at(desc), 0x2C);
            b.at(desc + 5) = w & 0xFF, b.at(desc + 6) = w >> 8, b.at(desc + 7) = h & 0xFF, b.at(desc + 8) = h >> 8;
        }
        return b;
    };
    Bytes text = {'h', 'e', 'l', 'l', 'o', '\n'};
    struct Case {
        const char* name;
        Bytes file;
        const char* reason;   /* part of the message */
    } cases[] = {
        {"empty", {}, "empty"},
        {"text", text, "not a PNG, JPEG, GIF or WebP"},
        {"PNG signature only", cut(png, 8), "PNG"},
        {"PNG truncated", cut(png, png.size() / 2), "truncated"},
        {"PNG 30000 x 30000", huge_png(), "30000 x 30000 pixels, more than the 50,000,000 accepted"},
        {"JPEG truncated", cut(jpeg, jpeg.size() / 2), "truncated"},
        {"JPEG header only", cut(jpeg, 3), "JPEG"},
        {"JPEG 30000 x 30000", huge_jpeg(), "30000 x 30000 pixels"},
        {"JPEG 0 x 0", zero_jpeg(), "JPEG"},
        {"WebP truncated", cut(webp, webp.size() / 2), "WebP"},
        {"WebP header only", cut(webp, 12), "WebP"},
        {"GIF truncated", cut(gif, gif.size() - 20), "GIF"},
        {"GIF 0 x 0", gif_screen(0, 0, true), "empty"},
        {"GIF 30000 x 30000", gif_screen(30000, 30000, false), "30000 x 30000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Photo p = decode(c.file, &error);
        EXPECT_EQ(p.width, 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << "message: " << error;
    }
}

TEST(ImportDecode, ThePixelBoundIsTheCallers) {
    Bytes rgb = pattern(100, 100);
    std::string error;
    EXPECT_EQ(decode(photo_encoders::png(rgb.data(), 100, 100, 3), &error, 9999).width, 0);
    EXPECT_NE(error.find("more than the 9,999 accepted"), std::string::npos) << error;
    EXPECT_EQ(decode(photo_encoders::png(rgb.data(), 100, 100, 3), &error, 10000).width, 100);
}

TEST(ImportDecode, ReadingRefusesFoldersAndMissingFiles) {
    TempFolder dir;
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(read_photo_file(dir.path, &bytes, &error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_FALSE(read_photo_file(dir.file("missing.png"), &bytes, &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    write_bytes(dir.file("empty.png"), {});
    EXPECT_FALSE(read_photo_file(dir.file("empty.png"), &bytes, &error));
    EXPECT_NE(error.find("empty"), std::string::npos) << error;
}

}  // namespace
