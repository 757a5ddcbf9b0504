/* colour_match_reference.cpp - the exhaustive colour scans, entry by entry. */
#include <cmath>

#include "reference/reference.h"

// Finds the nearest palette entry by measuring the distance to all 256, and builds 65536-byte
// tables from that search. A blend table has one row per palette index, stepping from that entry's
// colour toward a target. The shade table is woven from two such tables, which must both be
// complete before the interleave reads them. On equal distances the lowest index wins.
std::uint8_t nearest_colour_reference(float red, float green, float blue, const Palette palette) {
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

void make_blend_table_reference(float red, float green, float blue, std::uint8_t* out, const Palette palette) {
    for (int i = 0; i < 256; ++i) {
        float sr = palette[i][0], sg = palette[i][1], sb = palette[i][2];
        for (int s = 0; s < 256; ++s) {
            // Goes s / 256 of the way: from 0 toward 63, step 128 gives 31.5 and step 255 stops
            // short at about 62.75.
            float r = static_cast<float>(sr + (static_cast<double>(red) - sr) * s * 0.00390625);
            float g = static_cast<float>(sg + (static_cast<double>(green) - sg) * s * 0.00390625);
            float b = static_cast<float>(sb + (static_cast<double>(blue) - sb) * s * 0.00390625);
            out[i * 256 + s] = nearest_colour_reference(r, g, b, toolkit_state.palette);
        }
        std::uint8_t* row = screen + 100 * surface_width;
        // The column wraps to 0 at i = 216; the writes reach column 258 at most.
        int x = (i + 40) % 256;
        row[x] = static_cast<std::uint8_t>(i);
        row[x + 1] = 0;
        row[x + 2] = 0;
        row[x + 3] = 0;
    }
}

void interleave_shades_reference(const std::uint8_t* toward_white, const std::uint8_t* toward_black,
                                 std::uint8_t* shade) {
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 128; ++k) {
            // Reads even steps only: columns 0 to 127 run from black step 254 down to 0, columns
            // 128 to 255 from white step 0 up to 254.
            shade[i * 256 + k] = toward_black[i * 256 + 254 - 2 * k];
            shade[i * 256 + 128 + k] = toward_white[i * 256 + 2 * k];
        }
}

void make_shade_table_reference(std::uint8_t* shade, std::uint8_t* scratch) {
    // The scratch buffer must hold 131072 bytes, two whole tables.
    std::uint8_t* toward_white = scratch;
    std::uint8_t* toward_black = scratch + 65536;
    make_blend_table_reference(63.0f, 63.0f, 63.0f, toward_white, toolkit_state.palette);
    make_blend_table_reference(0.0f, 0.0f, 0.0f, toward_black, toolkit_state.palette);
    interleave_shades_reference(toward_white, toward_black, shade);
}
