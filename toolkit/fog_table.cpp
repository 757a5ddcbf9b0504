/* fog_table.cpp - the fog table: each colour toward black in 64 levels,
   matched by the plain city-block scan and shown on the draw surface. */
#include <cstdio>
#include <cstdlib>

#include "toolkit/toolkit.h"

namespace {

/* The fog table shows on the draw surface from this row down. */
constexpr int fog_top_row = 50;

}  // namespace

void make_fog_table(std::uint8_t* out, const Palette palette) {
    std::printf("Creating Fog table :");
    for (int i = 0; i < 256; ++i) {
        int r = palette[i][0], g = palette[i][1], b = palette[i][2];
        for (int j = 0; j < 64; ++j) {
            int tr = r * j / 63, tg = g * j / 63, tb = b * j / 63;
            int best_distance = 768;
            int best_index = 0;
            for (int k = 0; k < 256; ++k) {
                int d = std::abs(palette[k][0] - tr) + std::abs(palette[k][1] - tg) + std::abs(palette[k][2] - tb);
                if (d < best_distance) {
                    best_distance = d;
                    best_index = k;
                }
            }
            out[i * 64 + j] = static_cast<std::uint8_t>(best_index);
            toolkit_state.draw_surface[(fog_top_row + j) * surface_width + i] = static_cast<std::uint8_t>(best_index);
            if (i != 0) std::printf(".");
        }
    }
    std::printf("\n");
}
