/* colour_match.cpp - nearest palette colours, blend tables and fog tables.

   Every match is the exhaustive scan: single-precision component
   differences, squares summed in double, the double root rounded to single,
   and a strict less-than so the lowest index wins a tie of rounded
   distances. */
#include <cmath>
#include <cstdio>

#include "toolkit/toolkit.h"

std::uint8_t nearest_colour(float red, float green, float blue, const Palette palette) {
    float best_distance = 256000.0f;
    std::uint8_t best_index = 0;
    for (int k = 0; k < 256; ++k) {
        float dr = static_cast<float>(palette[k][0]) - red;
        float dg = static_cast<float>(palette[k][1]) - green;
        float db = static_cast<float>(palette[k][2]) - blue;
        double sum = static_cast<double>(dr) * dr + static_cast<double>(dg) * dg + static_cast<double>(db) * db;
        float distance = static_cast<float>(std::sqrt(sum));
        if (distance < best_distance) {
            best_distance = distance;
            best_index = static_cast<std::uint8_t>(k);
        }
    }
    return best_index;
}

namespace {

/* The progress mark of row i on screen row 100: colour i at column
   (i + 40) mod 256, then three pixels of colour 0. */
void plot_progress_mark(int i) {
    std::uint8_t* row = screen + 100 * 320;
    int x = (i + 40) % 256;
    row[x] = static_cast<std::uint8_t>(i);
    row[x + 1] = 0;
    row[x + 2] = 0;
    row[x + 3] = 0;
}

}  // namespace

void make_blend_table(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    for (int i = 0; i < 256; ++i) {
        float sr = palette[i][0], sg = palette[i][1], sb = palette[i][2];
        for (int s = 0; s < 256; ++s) {
            float r = static_cast<float>(sr + (static_cast<double>(red) - sr) * s * 0.00390625);
            float g = static_cast<float>(sg + (static_cast<double>(green) - sg) * s * 0.00390625);
            float b = static_cast<float>(sb + (static_cast<double>(blue) - sb) * s * 0.00390625);
            out[i * 256 + s] = nearest_colour(r, g, b, toolkit_state.palette);
        }
        plot_progress_mark(i);
    }
}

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
            toolkit_state.draw_surface[(50 + j) * 320 + i] = static_cast<std::uint8_t>(best_index);
            if (i != 0) std::printf(".");
        }
    }
    std::printf("\n");
}
