/* relief_check.cpp - checks a demo snapshot against the frame the rules
   give for the inputs in a folder and a light at (X, Y).

   Reads vf2bw.pcx, vf2.pcx and fog.tbl (names found as the demo finds
   them), computes the frame with the plain per-pixel loop over a light map
   worked out in integers, and compares the
   snapshot's pixels (all 64,000, rows 0, 198 and 199 being 0) and its
   palette entries 0..254 with the colour picture's.  Prints the first
   difference and exits 1 on any.

   usage: relief_check FOLDER SNAPSHOT X Y */
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "reference/reference.h"
#include "toolkit/toolkit.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: relief_check FOLDER SNAPSHOT X Y\n");
        return 2;
    }
    std::string dir = argv[1];
    int mx = std::atoi(argv[3]), my = std::atoi(argv[4]);
    std::vector<std::uint8_t> height(surface_buffer_size), colour(surface_buffer_size), shot(surface_buffer_size);
    std::vector<std::uint8_t> shade(table_buffer_size);
    Palette palette{}, shot_palette{}, scratch{};
    if (load_pcx((dir + "/vf2bw.pcx").c_str(), height.data(), height.size(), scratch).pixels_written != surface_pixels ||
        load_pcx((dir + "/vf2.pcx").c_str(), colour.data(), colour.size(), palette).pixels_written != surface_pixels ||
        load_table_file((dir + "/fog.tbl").c_str(), shade.data(), shade.size()).bytes_read != 65535) {
        std::fprintf(stderr, "relief_check: inputs in %s are not usable\n", dir.c_str());
        return 2;
    }
    shade[65535] = shade[65534];
    if (load_pcx(argv[2], shot.data(), shot.size(), shot_palette).pixels_written != surface_pixels) {
        std::fprintf(stderr, "relief_check: %s is not a 320 x 200 snapshot\n", argv[2]);
        return 1;
    }
    std::vector<std::uint8_t> light(table_buffer_size);
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) light[r * 256 + c] = static_cast<std::uint8_t>(light_level_exact(r, c));
    std::vector<std::uint8_t> want(surface_buffer_size, 0);
    render_relief_rows_reference(height.data(), colour.data(), light.data(), shade.data(),
                                 static_cast<std::uint16_t>(mx), static_cast<std::uint16_t>(my), want.data());
    for (int p = 0; p < static_cast<int>(surface_pixels); ++p)
        if (shot[p] != want[p]) {
            std::fprintf(stderr, "relief_check: pixel (%d, %d) is %d, expected %d\n", p % surface_width,
                         p / surface_width, shot[p], want[p]);
            return 1;
        }
    for (int i = 0; i < 255; ++i)
        for (int c = 0; c < 3; ++c)
            if (shot_palette[i][c] != palette[i][c]) {
                std::fprintf(stderr, "relief_check: palette entry %d differs\n", i);
                return 1;
            }
    std::printf("relief_check: frame for the light at (%d, %d) matches\n", mx, my);
    return 0;
}
