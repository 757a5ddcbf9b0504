/* remap.cpp - nearest entries, with or without error diffusion. */
#include "importer/remap.h"

#include <algorithm>
#include <vector>

#include "importer/parallel.h"
#include "machine/mode13.h"

namespace {

constexpr float to_dac = 63.0f / 255.0f;

}  // namespace

void map_to_palette(const std::uint8_t* rgb, const Palette palette, bool dither, std::uint8_t* indices,
                    int threads) {
    if (!dither) {
        /* Each pixel alone: bands of rows, each writing its own indices. */
        constexpr int rows_per_band = 8, bands = mode13_height / rows_per_band;
        run_chunks(bands, threads, [&](int band) {
            const std::size_t first = static_cast<std::size_t>(band) * rows_per_band * mode13_width;
            const std::size_t last = first + std::size_t{rows_per_band} * mode13_width;
            for (std::size_t i = first; i < last; ++i)
                indices[i] =
                    nearest_colour(rgb[3 * i] * to_dac, rgb[3 * i + 1] * to_dac, rgb[3 * i + 2] * to_dac, palette);
        });
        return;
    }
    /* Error carried to this row and the next, one pixel of margin each side. */
    std::vector<float> here((mode13_width + 2) * 3, 0.0f), below((mode13_width + 2) * 3, 0.0f);
    for (int y = 0; y < mode13_height; ++y) {
        std::fill(below.begin(), below.end(), 0.0f);
        for (int x = 0; x < mode13_width; ++x) {
            int i = y * mode13_width + x;
            float want[3];
            for (int c = 0; c < 3; ++c) want[c] = std::clamp(rgb[3 * i + c] * to_dac + here[(x + 1) * 3 + c], 0.0f, 63.0f);
            std::uint8_t k = nearest_colour(want[0], want[1], want[2], palette);
            indices[i] = k;
            for (int c = 0; c < 3; ++c) {
                float e = want[c] - palette[k][c];
                here[(x + 2) * 3 + c] += e * (7.0f / 16);
                below[x * 3 + c] += e * (3.0f / 16);
                below[(x + 1) * 3 + c] += e * (5.0f / 16);
                below[(x + 2) * 3 + c] += e * (1.0f / 16);
            }
        }
        std::swap(here, below);
    }
}
