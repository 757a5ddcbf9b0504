/* pcx_encode.cpp - the PCX writer shared by the snapshot, the tools and
   the photo importer. */
#include "pcx/pcx_encode.h"

#include "pcx/pcx_format.h"

namespace {

// Builds the whole file in one byte vector: a zeroed header is patched in place by offset, then
// the encoded rows, the marker and the palette are appended in file order. Header fields that are
// not set stay 0, among them the window's top left corner. put16 stores the low byte first and
// needs both bytes to lie inside the vector already.
void put16(std::vector<std::uint8_t>* out, std::size_t at, int value) {
    (*out)[at] = static_cast<std::uint8_t>(value & 0xFF);
    (*out)[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> encode_pcx_picture(const std::uint8_t* pixels, int width, int height,
                                             const std::uint8_t palette_6bit[256][3]) {
    std::vector<std::uint8_t> out(pcx_header_size, 0);
    int bytes_per_line = width + (width & 1);   /* lines are an even number of bytes */
    out[pcx_manufacturer_at] = pcx_manufacturer_zsoft;
    out[pcx_version_at] = pcx_version_256_colours;
    out[pcx_encoding_at] = pcx_encoding_run_length;
    out[pcx_bits_per_pixel_at] = 8;
    put16(&out, pcx_x_max_at, width - 1);
    put16(&out, pcx_y_max_at, height - 1);
    put16(&out, pcx_horizontal_resolution_at, 320);
    put16(&out, pcx_vertical_resolution_at, 200);
    out[pcx_planes_at] = 1;
    put16(&out, pcx_bytes_per_line_at, bytes_per_line);
    put16(&out, pcx_palette_info_at, pcx_palette_info_colour);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < bytes_per_line) {
            // Past the width the row reads as 0, and that padding byte joins a run of zeros ending
            // the row.
            std::uint8_t v = x < width ? row[x] : 0;
            int run = 1;
            while (x + run < bytes_per_line && run < pcx_longest_run && (x + run < width ? row[x + run] : 0) == v)
                ++run;
            // A row of 320 equal pixels becomes five runs of 63 and one of 5, 12 bytes in all. A
            // lone 0xC5 is written as 0xC1 0xC5.
            if (run > 1 || pcx_is_run(v)) out.push_back(pcx_run_byte(run));
            out.push_back(v);
            x += run;
        }
    }
    out.push_back(pcx_palette_marker);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out.push_back(pcx_dac_to_file(palette_6bit[i][c]));
    return out;
}
