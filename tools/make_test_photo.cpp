/* make_test_photo.cpp - writes a synthetic photo for the importer's tests.

   usage: make_test_photo FORMAT OUT [WIDTH HEIGHT [ORIENTATION]]
   FORMAT is png, jpeg, gif or webp, or png-alpha (half transparent at the
   left) or jpeg-progressive, or pcx24 (24 bits in three planes) or pcx8
   (256 colours); the default size is 480 x 300.
   FORMAT png-header writes only a PNG's header chunk for any size (0 x 0,
   30000 x 30000, ...), a little picture data and the end chunk, for tests
   of pictures that must be refused before they are decoded.  The
   picture has what a photo has and a flat test card has not: smooth
   shading, soft round shapes lit from one side, fine texture, highlights
   and deep shadows.  A JPEG gets an EXIF orientation tag when ORIENTATION
   (1..8) is given. */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/checksums.h"
#include "tools/photo_encoders.h"

namespace {

std::vector<std::uint8_t> synthetic_photo(int w, int h) {
    std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double u = (x + 0.5) / w, v = (y + 0.5) / h;
            /* Sky to ground, warm to cool. */
            double r = 40 + 150 * u, g = 70 + 120 * (1 - v), b = 180 - 120 * v;
            /* Three lit balls. */
            const double balls[3][5] = {{0.3, 0.55, 0.18, 1.0, 0.3}, {0.65, 0.4, 0.14, 0.2, 0.8}, {0.8, 0.75, 0.1, 0.9, 0.9}};
            for (const auto& ball : balls) {
                double dx = (u - ball[0]) * w / h, dy = v - ball[1], d = std::sqrt(dx * dx + dy * dy) / ball[2];
                if (d < 1) {
                    double light = 0.25 + 0.75 * std::max(0.0, 1 - std::hypot(dx / ball[2] + 0.4, dy / ball[2] + 0.4));
                    r = 255 * ball[3] * light + (light > 0.9 ? 80 : 0);
                    g = 255 * ball[4] * light + (light > 0.9 ? 80 : 0);
                    b = 255 * 0.5 * light + (light > 0.9 ? 80 : 0);
                }
            }
            /* Fine texture. */
            double grain = 12 * std::sin(x * 1.7 + std::sin(y * 0.9) * 3) * std::cos(y * 1.3);
            std::uint8_t* p = &rgb[(std::size_t(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0.0, 255.0));
        }
    return rgb;
}

/* At most 256 colours for GIF: each component kept to 6 levels. */
void posterise(std::vector<std::uint8_t>* rgb) {
    for (std::uint8_t& v : *rgb) v = static_cast<std::uint8_t>((v * 5 + 127) / 255 * 51);
}

void put_be32(photo_encoders::Bytes* out, std::uint32_t v) {
    for (int n = 3; n >= 0; --n) out->push_back(static_cast<std::uint8_t>(v >> (8 * n)));
}

void put_chunk(photo_encoders::Bytes* out, const char* kind, const photo_encoders::Bytes& data) {
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out->size();
    out->insert(out->end(), kind, kind + 4);
    out->insert(out->end(), data.begin(), data.end());
    put_be32(out, png_crc32(out->data() + start, out->size() - start));
}

/* Signature, IHDR for width x height RGB, one stored zlib block of a few
   zero bytes, IEND. */
photo_encoders::Bytes png_header_only(std::uint32_t width, std::uint32_t height) {
    photo_encoders::Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, ihdr;
    put_be32(&ihdr, width);
    put_be32(&ihdr, height);
    for (std::uint8_t b : {8, 2, 0, 0, 0}) ihdr.push_back(b);
    put_chunk(&out, "IHDR", ihdr);
    put_chunk(&out, "IDAT", {0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x01});
    put_chunk(&out, "IEND", {});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: make_test_photo png|png-alpha|png-header|jpeg|jpeg-progressive|gif|webp|pcx24|pcx8 OUT [WIDTH HEIGHT [ORIENTATION]]\n");
        return 2;
    }
    std::string format = argv[1];
    int w = argc >= 5 ? std::atoi(argv[3]) : 480, h = argc >= 5 ? std::atoi(argv[4]) : 300;
    int orientation = argc == 6 ? std::atoi(argv[5]) : 0;
    photo_encoders::Bytes file;
    if (format == "png-header") {
        file = png_header_only(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        w = h = 1;
    }
    if (w < 1 || h < 1 || w > 20000 || h > 20000) {
        std::fprintf(stderr, "make_test_photo: bad size %s x %s\n", argv[3], argv[4]);
        return 2;
    }
    std::vector<std::uint8_t> rgb = synthetic_photo(w, h);
    if (format == "png-header") {
    } else if (format == "png-alpha") {
        std::vector<std::uint8_t> rgba;
        for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
            rgba.insert(rgba.end(), &rgb[3 * i], &rgb[3 * i] + 3);
            rgba.push_back(static_cast<std::int64_t>(i % w) * 2 < w ? 128 : 255);
        }
        file = photo_encoders::png(rgba.data(), w, h, 4);
    } else if (format == "jpeg-progressive") {
        file = photo_encoders::jpeg(rgb.data(), w, h, 90, {}, false, true);
    } else if (format == "png") file = photo_encoders::png(rgb.data(), w, h, 3);
    else if (format == "jpeg")
        file = photo_encoders::jpeg(rgb.data(), w, h, 92,
                                    orientation ? photo_encoders::exif_orientation_block(orientation, false)
                                                : photo_encoders::Bytes{});
    else if (format == "gif") posterise(&rgb), file = photo_encoders::gif(rgb.data(), w, h);
    else if (format == "webp") file = photo_encoders::webp(rgb.data(), w, h, 3);
    else if (format == "pcx24") file = photo_encoders::pcx24(rgb.data(), w, h);
    else if (format == "pcx8") file = photo_encoders::pcx8(rgb.data(), w, h);
    else {
        std::fprintf(stderr, "make_test_photo: %s: not png, jpeg, gif, webp, pcx24 or pcx8\n", argv[1]);
        return 2;
    }
    std::FILE* f = file.empty() ? nullptr : std::fopen(argv[2], "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_test_photo: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
