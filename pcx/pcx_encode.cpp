/* pcx_encode.cpp - the PCX writer shared by the snapshot, the tools and
   the photo importer. */
#include "pcx/pcx_encode.h"

#include "machine/vga_colours.h"

namespace {

void put16(std::vector<std::uint8_t>* out, std::size_t at, int value) {
    (*out)[at] = static_cast<std::uint8_t>(value & 0xFF);
    (*out)[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> encode_pcx_picture(const std::uint8_t* pixels, int width, int height,
                                             const std::uint8_t palette_6bit[256][3]) {
    std::vector<std::uint8_t> out(128, 0);
    int bytes_per_line = width + (width & 1);   /* lines are an even number of bytes */
    out[0] = 10;                                /* ZSoft */
    out[1] = 5;                                 /* version 3.0, 256-colour palette */
    out[2] = 1;                                 /* run-length encoded */
    out[3] = 8;                                 /* bits per pixel */
    put16(&out, 8, width - 1);
    put16(&out, 10, height - 1);
    put16(&out, 12, 320);
    put16(&out, 14, 200);
    out[65] = 1;                                /* planes */
    put16(&out, 66, bytes_per_line);
    put16(&out, 68, 1);                         /* colour palette */
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < bytes_per_line) {
            std::uint8_t v = x < width ? row[x] : 0;
            int run = 1;
            while (x + run < bytes_per_line && run < 63 && (x + run < width ? row[x + run] : 0) == v) ++run;
            if (run > 1 || v >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(12);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out.push_back(vga_dac_to_8bit(palette_6bit[i][c] & 0x3F));
    return out;
}
