/* The importer's decoders: each format's pixels, transparency, 16-bit
   PNG, the first frame of an animation, the orientation every format
   records and the turn it gives, and a table of files that must be refused
   with a reason.  Files the encoders cannot make (16-bit PNG, eXIf and
   EXIF chunks, animations, other kinds of JPEG) are put together here
   from their chunks and segments. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "importer/block_reduce.h"
#include "importer/decoders.h"
#include "importer/fit.h"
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

/* A file the decoders must refuse, and a part of the message they give. */
struct Refusal {
    const char* name;
    Bytes file;
    const char* reason;
};

/* Each file is refused with its reason named, and with none of the
   `never` words in the message. */
void expect_refused(const std::vector<Refusal>& cases, std::initializer_list<const char*> never = {}) {
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Photo p = decode(c.file, &error);
        EXPECT_EQ(p.width, 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << "message: " << error;
        for (const char* word : never) EXPECT_EQ(error.find(word), std::string::npos) << "message: " << error;
    }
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
    expect_refused({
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
    });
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

/* ---- Files put together from their parts ---- */

namespace {

void append_be32(Bytes* out, std::uint32_t v) {
    for (int n = 3; n >= 0; --n) out->push_back(static_cast<std::uint8_t>(v >> (8 * n)));
}

void append_le(Bytes* out, std::uint32_t v, int bytes) {
    for (int n = 0; n < bytes; ++n) out->push_back(static_cast<std::uint8_t>(v >> (8 * n)));
}

/* Laid out at its full size at once: grown byte by byte from small
   constant chunks, GCC 12 warns of overflows that are not there. */
Bytes png_chunk(const char* type, const Bytes& data) {
    const std::size_t n = data.size();
    Bytes out(12 + n);
    for (int b = 0; b < 4; ++b) out[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(n >> (24 - 8 * b));
    std::memcpy(&out[4], type, 4);
    if (n) std::memcpy(&out[8], data.data(), n);
    const std::uint32_t crc = png_crc(out.data() + 4, n + 4);
    for (int b = 0; b < 4; ++b) out[8 + n + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(crc >> (24 - 8 * b));
    return out;
}

/* zlib stream of stored (uncompressed) blocks. */
Bytes zlib_stored(const Bytes& raw) {
    Bytes out = {0x78, 0x01};
    std::size_t at = 0;
    do {
        std::size_t n = std::min<std::size_t>(raw.size() - at, 65535);
        out.push_back(at + n == raw.size() ? 1 : 0);
        append_le(&out, static_cast<std::uint32_t>(n), 2);
        append_le(&out, static_cast<std::uint32_t>(~n & 0xFFFF), 2);
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    append_be32(&out, b << 16 | a);
    return out;
}

/* A PNG of `samples` (rows without filter bytes, `depth` bits a sample,
   big-endian when 16) with no colour-space chunk; `before` goes between
   IHDR and IDAT, `after` between IDAT and IEND. */
Bytes png_file(std::uint32_t w, std::uint32_t h, int depth, int colour_type, const Bytes& samples,
               const Bytes& before = {}, const Bytes& after = {}) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ihdr;
    append_be32(&ihdr, w);
    append_be32(&ihdr, h);
    for (int b : {depth, colour_type, 0, 0, 0}) ihdr.push_back(static_cast<std::uint8_t>(b));
    Bytes chunk = png_chunk("IHDR", ihdr);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), before.begin(), before.end());
    const std::size_t row = samples.size() / (h ? h : 1);
    Bytes raw;
    for (std::uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), samples.begin() + static_cast<std::ptrdiff_t>(y * row),
                   samples.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    chunk = png_chunk("IDAT", zlib_stored(raw));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), after.begin(), after.end());
    chunk = png_chunk("IEND", {});
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

/* A JPEG segment: marker, length, contents. */
Bytes jpeg_segment(std::uint8_t marker, const Bytes& contents) {
    Bytes out = {0xFF, marker};
    std::size_t n = contents.size() + 2;
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n & 0xFF));
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

/* `jpeg` with `segments` put in after its JFIF segment. */
Bytes jpeg_with(const Bytes& jpeg, const std::vector<Bytes>& segments) {
    std::size_t at = jpeg[3] == 0xE0 ? 4 + (std::size_t{jpeg[4]} << 8 | jpeg[5]) : 2;
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

Bytes riff_chunk(const char* fourcc, const Bytes& data) {
    Bytes out(fourcc, fourcc + 4);
    append_le(&out, static_cast<std::uint32_t>(data.size()), 4);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
    return out;
}

/* The image chunks of a simple WebP file (all after "RIFF" size "WEBP"). */
Bytes webp_image_chunks(const Bytes& simple) { return Bytes(simple.begin() + 12, simple.end()); }

/* An extended WebP: VP8X with `flags`, then `chunks` in order. */
Bytes webp_extended(std::uint8_t flags, int w, int h, const std::vector<Bytes>& chunks) {
    Bytes vp8x = {flags, 0, 0, 0};
    append_le(&vp8x, static_cast<std::uint32_t>(w - 1), 3);
    append_le(&vp8x, static_cast<std::uint32_t>(h - 1), 3);
    Bytes body = {'W', 'E', 'B', 'P'};
    Bytes first = riff_chunk("VP8X", vp8x);
    body.insert(body.end(), first.begin(), first.end());
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    return riff_chunk("RIFF", body);
}

/* One ANMF chunk: the frame `simple` (a lossless WebP file) at (x, y). */
Bytes webp_frame(const Bytes& simple, int x, int y, int w, int h) {
    Bytes data;
    append_le(&data, static_cast<std::uint32_t>(x / 2), 3);
    append_le(&data, static_cast<std::uint32_t>(y / 2), 3);
    append_le(&data, static_cast<std::uint32_t>(w - 1), 3);
    append_le(&data, static_cast<std::uint32_t>(h - 1), 3);
    append_le(&data, 100, 3);   /* duration, ms */
    data.push_back(0);          /* blend, keep */
    Bytes image = webp_image_chunks(simple);
    data.insert(data.end(), image.begin(), image.end());
    return riff_chunk("ANMF", data);
}

/* The TIFF block alone, as a PNG eXIf or WebP EXIF chunk holds it. */
Bytes tiff_orientation_block(int orientation, bool big_endian = false) {
    Bytes exif = photo_encoders::exif_orientation_block(orientation, big_endian);
    return Bytes(exif.begin() + 6, exif.end());
}

/* The photo as it is meant to be seen, by the table of the EXIF standard:
   for each shown pixel, the stored one. */
Bytes turned_reference(const Bytes& rgb, int w, int h, int orientation) {
    const bool swap = orientation >= 5;
    const int ow = swap ? h : w, oh = swap ? w : h;
    Bytes out(rgb.size());
    for (int y = 0; y < oh; ++y)
        for (int x = 0; x < ow; ++x) {
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x, sy = y; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sx = x, sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            case 8: sx = w - 1 - y, sy = x; break;
            }
            std::memcpy(&out[(std::size_t(y) * ow + x) * 3], &rgb[(std::size_t(sy) * w + sx) * 3], 3);
        }
    return out;
}

}  // namespace

/* Without gAMA or sRGB a 16-bit PNG is sRGB like an 8-bit one (as the
   browser shows it): grey 0x8080 is 128, not the 186 of linear light. */
TEST(ImportDecode, SixteenBitPngIsTheEightBitPicture) {
    const Bytes levels = {0x00, 0x10, 0x80, 0xC0, 0xFF, 0x37};
    struct Case {
        const char* name;
        int colour_type, channels;
    } cases[] = {{"grey", 0, 1}, {"RGB", 2, 3}, {"grey and alpha", 4, 2}, {"RGBA", 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = 3, h = 2;
        Bytes eight, sixteen;
        for (int i = 0; i < w * h * c.channels; ++i) {
            const bool alpha_sample = (c.channels == 2 || c.channels == 4) && i % c.channels == c.channels - 1;
            const std::uint8_t v = alpha_sample ? 0xFF : levels[static_cast<std::size_t>(i) % levels.size()];
            eight.push_back(v);
            sixteen.push_back(v), sixteen.push_back(v);   /* v * 257 */
        }
        std::string error;
        Photo p8 = decode(png_file(w, h, 8, c.colour_type, eight), &error);
        ASSERT_EQ(p8.width, w) << error;
        Photo p16 = decode(png_file(w, h, 16, c.colour_type, sixteen), &error);
        ASSERT_EQ(p16.width, w) << error;
        EXPECT_TRUE(p16.rgb == p8.rgb);
        if (c.channels == 1) {
            EXPECT_EQ(p16.rgb[3 * 2], 0x80) << "grey 0x8080";
        }
    }
}

/* Which record decides, format by format, and that the decoders obey it:
   the picture is 32 x 16, so a turn by 5..8 shows it 16 x 32. */
TEST(ImportDecode, OneOrientationRuleForEveryFormat) {
    const int w = 32, h = 16;
    Bytes rgb = pattern(w, h);
    const Bytes jpeg = photo_encoders::jpeg(rgb.data(), w, h, 90), png = photo_encoders::png(rgb.data(), w, h, 3),
                webp = photo_encoders::webp(rgb.data(), w, h, 3), gif = photo_encoders::gif(pattern(8, 8).data(), 8, 8);
    auto app1 = [](int orientation, bool big_endian = false) {
        return jpeg_segment(0xE1, photo_encoders::exif_orientation_block(orientation, big_endian));
    };
    auto app1_edited = [](int orientation, std::size_t at, std::uint8_t value) {
        Bytes block = photo_encoders::exif_orientation_block(orientation, false);
        block.at(at) = value;
        return jpeg_segment(0xE1, block);
    };
    const Bytes xmp_text = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e', '.', 'c',
                            'o', 'm', '/', 'x', 'a', 'p', '/', '1', '.', '0', '/', 0, '<', 'x', '/', '>'};
    const Bytes exif_without_pad = [] {
        Bytes b = {'E', 'x', 'i', 'f', 0};
        Bytes tiff = tiff_orientation_block(6);
        b.insert(b.end(), tiff.begin(), tiff.end());
        return b;
    }();
    const Bytes exif_chunk = png_chunk("eXIf", tiff_orientation_block(6));
    const Bytes exif_chunk_bad_crc = [&] { Bytes b = exif_chunk; b.back() ^= 1; return b; }();
    const Bytes exif_chunk_with_header = png_chunk("eXIf", photo_encoders::exif_orientation_block(6, false));
    auto png_exif = [&](const Bytes& chunk, bool after_idat) {
        /* Signature and IHDR are 33 bytes; IEND the last 12. */
        std::size_t at = after_idat ? png.size() - 12 : 33;
        Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(at));
        out.insert(out.end(), chunk.begin(), chunk.end());
        out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.end());
        return out;
    };
    const Bytes webp_image = webp_image_chunks(webp);
    struct Case {
        const char* name;
        Bytes file;
        int orientation;
    } cases[] = {
        {"JPEG without EXIF", jpeg, 1},
        {"JPEG, EXIF 6", jpeg_with(jpeg, {app1(6)}), 6},
        {"JPEG, EXIF 8 big-endian", jpeg_with(jpeg, {app1(8, true)}), 8},
        /* The first EXIF segment decides, as Chromium takes it. */
        {"JPEG, two EXIF segments, 1 then 6", jpeg_with(jpeg, {app1(1), app1(6)}), 1},
        {"JPEG, two EXIF segments, 6 then 8", jpeg_with(jpeg, {app1(6), app1(8)}), 6},
        {"JPEG, first EXIF without the tag", jpeg_with(jpeg, {app1_edited(6, 6 + 8 + 2 + 12 + 1, 0x02), app1(6)}), 1},
        {"JPEG, first EXIF value 9", jpeg_with(jpeg, {app1_edited(6, 6 + 8 + 2 + 12 + 8, 9), app1(6)}), 1},
        {"JPEG, XMP before EXIF 6", jpeg_with(jpeg, {jpeg_segment(0xE1, xmp_text), app1(6)}), 6},
        {"JPEG, Exif\\0\\xff header", jpeg_with(jpeg, {app1_edited(6, 5, 0xFF)}), 6},
        {"JPEG, Exif\\0 without its pad byte", jpeg_with(jpeg, {jpeg_segment(0xE1, exif_without_pad)}), 1},
        {"JPEG, EXIF segment cut by the file's end", [&] { Bytes b = jpeg_with(jpeg, {app1(6)}); b.resize(40); return b; }(), 1},
        {"PNG without eXIf", png, 1},
        {"PNG, eXIf 6 before IDAT", png_exif(exif_chunk, false), 6},
        {"PNG, eXIf 6 after IDAT", png_exif(exif_chunk, true), 1},
        {"PNG, eXIf with a bad CRC", png_exif(exif_chunk_bad_crc, false), 1},
        {"PNG, eXIf holding an APP1's Exif header", png_exif(exif_chunk_with_header, false), 1},
        {"WebP without EXIF", webp, 1},
        {"WebP, EXIF 6", webp_extended(0x08, w, h, {webp_image, riff_chunk("EXIF", tiff_orientation_block(6))}), 6},
        {"WebP, EXIF 3 big-endian", webp_extended(0x08, w, h, {webp_image, riff_chunk("EXIF", tiff_orientation_block(3, true))}), 3},
        {"GIF", gif, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(photo_orientation(c.file.data(), c.file.size()), c.orientation);
        if (c.file.size() < 100) continue;   /* a cut file is not a picture */
        std::string error;
        Photo p = decode(c.file, &error);
        const bool swap = c.orientation >= 5;
        const int expected_w = c.name[0] == 'G' ? 8 : swap ? h : w;
        EXPECT_EQ(p.width, expected_w) << error;
    }
}

/* The turn in place (PNG, WebP, GIF and the page) and the turn row by row
   (JPEG) give the standard's picture exactly, for odd sizes and lines. */
TEST(ImportDecode, TurningInPlaceAndRowByRowMatchTheStandard) {
    for (auto [w, h] : {std::pair{7, 5}, std::pair{5, 7}, std::pair{1, 6}, std::pair{6, 1}, std::pair{1, 1}}) {
        Bytes rgb = pattern(w, h);
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(::testing::Message() << w << " x " << h << ", orientation " << orientation);
            const Bytes expected = turned_reference(rgb, w, h, orientation);
            const int ow = orientation >= 5 ? h : w, oh = orientation >= 5 ? w : h;
            Photo photo;
            photo.width = w, photo.height = h, photo.rgb = rgb;
            turn_upright(&photo, orientation);
            EXPECT_EQ(photo.width, ow);
            EXPECT_EQ(photo.height, oh);
            EXPECT_TRUE(photo.rgb == expected) << "in place";
            Bytes rows(rgb.size(), 0);
            for (int y = 0; y < h; ++y) place_row_upright(&rgb[std::size_t(y) * w * 3], y, w, h, orientation, rows.data());
            EXPECT_TRUE(rows == expected) << "row by row";
            /* And through a decoder that turns in place. */
            Bytes file = png_file(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), 8, 2, rgb,
                                  png_chunk("eXIf", tiff_orientation_block(orientation)));
            Photo decoded = decode(file);
            EXPECT_EQ(decoded.width, ow);
            EXPECT_TRUE(decoded.rgb == expected) << "decoded PNG";
        }
    }
}

/* An animation gives its first frame, as the page shows it: a frame
   filling the canvas exactly, and a smaller one black around. */
TEST(ImportDecode, AnimatedWebpGivesItsFirstFrame) {
    const int w = 12, h = 10;
    Bytes first = pattern(w, h), second(first.size(), 77);
    const Bytes first_file = photo_encoders::webp(first.data(), w, h, 3),
                second_file = photo_encoders::webp(second.data(), w, h, 3);
    Bytes anim = {0, 0, 0, 0};   /* background colour */
    append_le(&anim, 0, 2);      /* loop forever */
    const Bytes whole = webp_extended(0x02, w, h, {riff_chunk("ANIM", anim), webp_frame(first_file, 0, 0, w, h),
                                                   webp_frame(second_file, 0, 0, w, h)});
    std::string error;
    Photo p = decode(whole, &error);
    ASSERT_EQ(p.width, w) << error;
    ASSERT_EQ(p.height, h);
    EXPECT_TRUE(p.rgb == first);

    const int fw = 6, fh = 4, fx = 4, fy = 2;
    Bytes small = pattern(fw, fh);
    const Bytes small_file = photo_encoders::webp(small.data(), fw, fh, 3);
    const Bytes offset = webp_extended(0x02, w, h, {riff_chunk("ANIM", anim), webp_frame(small_file, fx, fy, fw, fh),
                                                    webp_frame(second_file, 0, 0, w, h)});
    p = decode(offset, &error);
    ASSERT_EQ(p.width, w) << error;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= fx && x < fx + fw && y >= fy && y < fy + fh;
            for (int c = 0; c < 3; ++c) {
                const std::uint8_t want = inside ? small[(std::size_t(y - fy) * fw + (x - fx)) * 3 + c] : 0;
                ASSERT_EQ(p.rgb[(std::size_t(y) * w + x) * 3 + c], want) << x << ", " << y;
            }
        }
}

/* Kinds of file the libraries cannot read, named for what they are. */
TEST(ImportDecode, UnsupportedKindsAreNamed) {
    Bytes rgb = pattern(16, 16);
    const Bytes jpeg = photo_encoders::jpeg(rgb.data(), 16, 16, 90);
    auto sof_as = [&](std::uint8_t marker, std::uint8_t precision) {
        Bytes b = jpeg;
        std::size_t sof = find_marker(b, 0xC0);
        b.at(sof + 1) = marker;
        b.at(sof + 4) = precision;
        return b;
    };
    const Bytes one_row(1000001, 0);   /* grey samples of either line */
    expect_refused({
        {"12-bit JPEG", sof_as(0xC1, 12), "a 12-bit JPEG, which is not supported: save it as an 8-bit JPEG or PNG"},
        {"lossless JPEG", sof_as(0xC3, 8), "a lossless JPEG, which is not supported"},
        {"lossless hierarchical JPEG", sof_as(0xC7, 8), "a lossless JPEG, which is not supported"},
        {"hierarchical JPEG", sof_as(0xC5, 8), "a hierarchical JPEG, which is not supported"},
        {"PNG 1000001 x 1", png_file(1000001, 1, 8, 0, one_row), "1000001 x 1 pixels, more than the 1,000,000 a side accepted"},
        {"PNG 1 x 1000001", png_file(1, 1000001, 8, 0, one_row), "1 x 1000001 pixels, more than the 1,000,000 a side accepted"},
        {"PNG 0 x 5", png_file(0, 5, 8, 0, {}), "the PNG picture is empty (0 x 5 pixels)"},
    }, {"damaged", "Invalid IHDR"});
}

/* A progressive JPEG of many empty scans is refused at its first damaged
   scan: the reason is that scan's, not the bound on the number of scans
   that working through all of them would reach. */
TEST(ImportDecode, JpegIsRefusedAtItsFirstCorruptScan) {
    const int w = 512, h = 512;
    Bytes rgb = pattern(w, h);
    const Bytes progressive = photo_encoders::jpeg(rgb.data(), w, h, 90, {}, false, true);
    const std::size_t first_scan = find_marker(progressive, 0xDA);
    ASSERT_GT(first_scan, 0u);
    /* The DC scan of all three components, with no data after it. */
    const Bytes empty_scan = jpeg_segment(0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0x00});
    for (int scans : {2, 499, 600}) {
        SCOPED_TRACE(::testing::Message() << scans << " empty scans");
        Bytes file(progressive.begin(), progressive.begin() + static_cast<std::ptrdiff_t>(first_scan));
        for (int n = 0; n < scans; ++n) file.insert(file.end(), empty_scan.begin(), empty_scan.end());
        file.push_back(0xFF), file.push_back(0xD9);
        std::string error;
        Photo p = decode(file, &error);
        EXPECT_EQ(p.width, 0);
        EXPECT_NE(error.find("Corrupt JPEG data"), std::string::npos) << "message: " << error;
        EXPECT_EQ(error.find("scans"), std::string::npos) << "message: " << error;
    }
}

namespace {

/* Smooth light and shade, as most of a photo is. */
Bytes smooth(int w, int h) {
    Bytes rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(255 * x / w);
            p[1] = static_cast<std::uint8_t>(255 * y / h);
            p[2] = static_cast<std::uint8_t>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
        }
    return rgb;
}

/* The mean absolute difference between `reduced` and the d x d box
   averages of `whole` (w x h), over every component. */
double difference_from_boxes(const Photo& reduced, const Photo& whole, int d) {
    double sum = 0;
    for (int y = 0; y < reduced.height; ++y)
        for (int x = 0; x < reduced.width; ++x)
            for (int c = 0; c < 3; ++c) {
                double total = 0;
                int n = 0;
                for (int v = y * d; v < std::min(whole.height, y * d + d); ++v)
                    for (int u = x * d; u < std::min(whole.width, x * d + d); ++u, ++n)
                        total += whole.rgb[(std::size_t(v) * whole.width + u) * 3 + c];
                sum += std::abs(total / n - reduced.rgb[(std::size_t(y) * reduced.width + x) * 3 + c]);
            }
    return sum / (3.0 * reduced.width * reduced.height);
}

/* Meant for a fit, a JPEG, WebP or PNG is read reduced as fit_reduction
   says, reckoned on the upright shape; the pixels are the whole picture's
   averaged (turned, the upright one's), and the file's size is kept for
   messages.  A PNG's are exactly the whole picture's block means. */
TEST(ImportDecode, ReducedForTheFit) {
    const int w = 2560, h = 1920;
    const Bytes rgb = smooth(w, h);
    struct Case {
        const char* name;
        Bytes file;
        int reduction;
    } cases[] = {
        {"jpeg", photo_encoders::jpeg(rgb.data(), w, h, 95), 4},
        {"jpeg, turned", photo_encoders::jpeg(rgb.data(), w, h, 95, photo_encoders::exif_orientation_block(6, false)),
         2},   /* upright 1920 x 2560: 1/4 would leave the cut 480 wide */
        {"webp", photo_encoders::webp(rgb.data(), w, h, 3), 4},
        {"png", photo_encoders::png(rgb.data(), w, h, 3), 4},
        {"png, turned", png_file(w, h, 8, 2, rgb, png_chunk("eXIf", tiff_orientation_block(6))), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        Photo whole = decode(c.file);
        Photo reduced;
        std::string error;
        ASSERT_TRUE(decode_photo(c.file.data(), c.file.size(), &reduced, &error, photo_max_pixels, FitMode::crop))
            << error;
        ASSERT_EQ(whole.file_width, whole.width);
        EXPECT_EQ(reduced.file_width, whole.width);
        EXPECT_EQ(reduced.file_height, whole.height);
        EXPECT_EQ(reduced.width, (whole.width + c.reduction - 1) / c.reduction);
        EXPECT_EQ(reduced.height, (whole.height + c.reduction - 1) / c.reduction);
        EXPECT_EQ(reduced.rgb.size(), std::size_t(reduced.width) * reduced.height * 3);
        EXPECT_LT(difference_from_boxes(reduced, whole, c.reduction), 1.5);
        if (std::string(c.name) == "png") {
            Bytes means(reduced.rgb.size());
            block_reduce(whole.rgb.data(), whole.width, whole.height, c.reduction, means.data());
            EXPECT_TRUE(means == reduced.rgb);
        }
    }
}

/* Random bytes from a fixed seed. */
Bytes noise(std::size_t n, std::uint32_t seed) {
    Bytes out(n);
    for (std::uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
    return out;
}

/* Every kind of PNG the row-by-row reading takes gives, reduced for the
   fit, exactly the block means of the picture libpng's simplified reading
   gives whole; the kinds it leaves to that reading (16 bits, a gamma of
   their own) come whole, as without a fit. */
TEST(ImportDecode, PngReadRowByRowIsTheWholePictureReduced) {
    const int w = 1281, h = 801;   /* stretched, 1/2 leaves 641 x 401; odd sides end in part blocks */
    ASSERT_EQ(fit_reduction(w, h, false, FitMode::stretch), 2);
    Bytes palette, opacity, grey_key = {0, 77}, rgb_key = {0, 10, 0, 20, 0, 30};
    for (int i = 0; i < 256; ++i) {
        palette.insert(palette.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                       static_cast<std::uint8_t>(i * 7)});
        opacity.push_back(static_cast<std::uint8_t>(i * 3));
    }
    const Bytes plte = png_chunk("PLTE", palette), trns = png_chunk("tRNS", opacity);
    const Bytes srgb = png_chunk("sRGB", {0}), gamma_srgb = png_chunk("gAMA", {0, 0, 0xB1, 0x8F});
    const Bytes gamma_linear = png_chunk("gAMA", {0, 1, 0x86, 0xA0});
    auto concat = [](Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; };
    struct Case {
        const char* name;
        int depth, colour_type, samples_per_pixel;
        Bytes before;
        bool reduced;
    } cases[] = {
        {"grey, 1 bit", 1, 0, 1, {}, true},
        {"grey, 2 bits", 2, 0, 1, {}, true},
        {"grey, 4 bits", 4, 0, 1, {}, true},
        {"grey", 8, 0, 1, {}, true},
        {"grey with a transparent value", 8, 0, 1, png_chunk("tRNS", grey_key), true},
        {"grey and alpha", 8, 4, 2, {}, true},
        {"RGB", 8, 2, 3, {}, true},
        {"RGB with a transparent colour", 8, 2, 3, png_chunk("tRNS", rgb_key), true},
        {"RGB, sRGB chunk", 8, 2, 3, srgb, true},
        {"RGB, sRGB's gamma", 8, 2, 3, gamma_srgb, true},
        {"RGBA", 8, 6, 4, {}, true},
        {"palette, 4 bits", 4, 3, 1, plte, true},
        {"palette", 8, 3, 1, plte, true},
        {"palette with transparency", 8, 3, 1, concat(plte, trns), true},
        {"RGB, 16 bits", 16, 2, 3, {}, false},
        {"RGB, linear gamma", 8, 2, 3, gamma_linear, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t row_bytes = (std::size_t(w) * c.samples_per_pixel * c.depth + 7) / 8;
        const Bytes file = png_file(w, h, c.depth, c.colour_type, noise(row_bytes * h, 7u + c.depth), c.before);
        std::string error;
        Photo whole = decode(file, &error);
        ASSERT_EQ(whole.width, w) << error;
        Photo fitted;
        ASSERT_TRUE(decode_photo(file.data(), file.size(), &fitted, &error, photo_max_pixels, FitMode::stretch)) << error;
        EXPECT_EQ(fitted.file_width, w);
        EXPECT_EQ(fitted.file_height, h);
        if (!c.reduced) {
            EXPECT_EQ(fitted.width, w);
            EXPECT_TRUE(fitted.rgb == whole.rgb);
            continue;
        }
        ASSERT_EQ(fitted.width, 641);
        ASSERT_EQ(fitted.height, 401);
        Bytes means(fitted.rgb.size());
        block_reduce(whole.rgb.data(), w, h, 2, means.data());
        EXPECT_TRUE(means == fitted.rgb);
    }
    /* Cut short, the row-by-row reading refuses it as the whole one does. */
    const Bytes file = png_file(w, h, 8, 2, noise(std::size_t(w) * 3 * h, 3));
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() / 2));
    Photo photo;
    std::string error;
    EXPECT_FALSE(decode_photo(cut.data(), cut.size(), &photo, &error, photo_max_pixels, FitMode::stretch));
    EXPECT_NE(error.find("damaged or truncated PNG picture"), std::string::npos) << error;
    EXPECT_TRUE(photo.rgb.empty());
}

/* Block means in linear light, rounded in sRGB, part blocks at the ends:
   beside the same means worked out plainly in double precision. */
TEST(ImportDecode, BlockMeansAreMeansInLinearLight) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    auto srgb = [](double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; };
    for (int factor : {1, 2, 3, 8}) {
        SCOPED_TRACE(factor);
        const int w = 8 * 5 + 3, h = 8 * 4 + 5;
        const Bytes rgb = noise(std::size_t(w) * h * 3, 11);
        const int rw = reduced_side(w, factor), rh = reduced_side(h, factor);
        Bytes out(std::size_t(rw) * rh * 3);
        block_reduce(rgb.data(), w, h, factor, out.data());
        int off_by_one = 0;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    int n = 0;
                    for (int v = y * factor; v < std::min(h, y * factor + factor); ++v)
                        for (int u = x * factor; u < std::min(w, x * factor + factor); ++u, ++n)
                            sum += linear(rgb[(std::size_t(v) * w + u) * 3 + c] / 255.0);
                    const long want = std::lround(255 * srgb(sum / n));
                    const int got = out[(std::size_t(y) * rw + x) * 3 + c];
                    ASSERT_LE(std::abs(got - want), 1) << x << ", " << y;
                    off_by_one += got != want;
                }
        if (factor == 1) {
            EXPECT_TRUE(out == rgb) << "a factor of 1 keeps every value";
        }
        EXPECT_LE(off_by_one, rw * rh * 3 / 100) << "only means within float rounding of a step's edge differ";
    }
}

}  // namespace
