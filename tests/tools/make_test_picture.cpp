/* make_test_picture.cpp - writes the generator's fixture pictures.

   Every kind is deterministic.  "ramps" is a 320 x 200 picture whose
   palette is eight colour ramps with black at entries 40 and 150 and white
   at 77 and 200; "small" (16 x 8) and "large" (640 x 400, more pixels than a
   picture buffer holds) carry the same palette.  "noblack" has 255 distinct
   entries and no black among them.  The broken kinds are "ramps" with one
   thing wrong: "bits1" (1 bit per pixel in 4 planes), "planes3" (8 bits in
   3 planes), "nomarker" (the byte before the palette is not 12) and
   "short" (100 bytes, no room for a palette).

   usage: make_test_picture KIND FILE */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/durable_file.h"
#include "machine/mode13.h"
#include "display/snapshot.h"

namespace {

void ramps_palette(std::uint8_t palette[256][3]) {
    for (int i = 0; i < 255; ++i) {
        int ramp = i / 32, step = i % 32;
        int v = 2 + step * 61 / 31;
        palette[i][0] = static_cast<std::uint8_t>((ramp & 1) ? v : v / 2);
        palette[i][1] = static_cast<std::uint8_t>((ramp & 2) ? v : v / 2);
        palette[i][2] = static_cast<std::uint8_t>((ramp & 4) ? v : v / 2);
    }
    const int blacks[] = {40, 150}, whites[] = {77, 200};
    for (int i : blacks) std::memset(palette[i], 0, 3);
    for (int i : whites) std::memset(palette[i], 63, 3);
}

void distinct_palette_without_black(std::uint8_t palette[256][3]) {
    for (int i = 0; i < 255; ++i) {
        palette[i][0] = static_cast<std::uint8_t>(i % 64);
        palette[i][1] = static_cast<std::uint8_t>((i / 64) * 21);
        palette[i][2] = static_cast<std::uint8_t>(1 + (i * 7) % 63);
    }
}

std::vector<std::uint8_t> picture(int width, int height, const std::uint8_t palette[256][3]) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>((x + 3 * y) % 255);
    return encode_pcx_picture(pixels.data(), width, height, palette);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_picture KIND FILE\n");
        return 2;
    }
    std::string kind = argv[1];
    std::uint8_t palette[256][3] = {};
    if (kind == "noblack")
        distinct_palette_without_black(palette);
    else
        ramps_palette(palette);

    std::vector<std::uint8_t> file;
    if (kind == "small")
        file = picture(16, 8, palette);
    else if (kind == "large")
        file = picture(640, 400, palette);
    else
        file = picture(mode13_width, mode13_height, palette);

    if (kind == "bits1") {
        file[3] = 1;
        file[65] = 4;
    } else if (kind == "planes3") {
        file[65] = 3;
    } else if (kind == "nomarker") {
        file[file.size() - 769] = 0;
    } else if (kind == "short") {
        file.resize(100);
    } else if (kind != "ramps" && kind != "small" && kind != "large" && kind != "noblack") {
        std::fprintf(stderr, "make_test_picture: unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::string error;
    if (!write_file_durably(argv[2], file.data(), file.size(), &error)) {
        std::fprintf(stderr, "make_test_picture: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
