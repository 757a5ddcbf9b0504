/* remap.cpp - nearest entries, with or without error diffusion. */
#include "importer/remap.h"

#include <algorithm>
#include <atomic>
#include <thread>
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
    /* Floyd-Steinberg as a wavefront: pixel x of row y takes error from
       pixels x - 1, x and x + 1 of row y - 1 and from pixel x - 1 of its
       own row, so row y may take column x once row y - 1 has passed x + 1.
       Each row is a chunk; chunks are handed out in order, so the row
       above is always under way when a row waits for it.  Every error
       term is added in the order one thread adds it (the row above's
       three from left to right, then the left neighbour's), so the
       indices are the same for any number of threads. */
    constexpr int block = 16;   /* pixels between reports of a row's progress */
    constexpr int stride = (mode13_width + 2) * 3;
    /* carried[y]: the error row y - 1 leaves to row y, one pixel of margin
       each side; done[y]: how many of row y's pixels are finished. */
    std::vector<float> carried(std::size_t{mode13_height} * stride, 0.0f);
    std::vector<std::atomic<int>> done(mode13_height);
    for (auto& d : done) d.store(0, std::memory_order_relaxed);
    run_chunks(mode13_height, threads, [&](int y) {
        const float* above = &carried[std::size_t(y) * stride];
        float* below = y + 1 < mode13_height ? &carried[std::size_t(y + 1) * stride] : nullptr;
        float left[3] = {0.0f, 0.0f, 0.0f};
        for (int x0 = 0; x0 < mode13_width; x0 += block) {
            const int x1 = std::min(x0 + block, mode13_width);
            if (y > 0) {
                const int needed = std::min(x1 + 1, mode13_width);
                while (done[y - 1].load(std::memory_order_acquire) < needed) std::this_thread::yield();
            }
            for (int x = x0; x < x1; ++x) {
                const int i = y * mode13_width + x;
                float want[3];
                for (int c = 0; c < 3; ++c)
                    want[c] = std::clamp(rgb[3 * i + c] * to_dac + (above[(x + 1) * 3 + c] + left[c]), 0.0f, 63.0f);
                const std::uint8_t k = nearest_colour(want[0], want[1], want[2], palette);
                indices[i] = k;
                for (int c = 0; c < 3; ++c) {
                    const float e = want[c] - palette[k][c];
                    left[c] = e * (7.0f / 16);
                    if (!below) continue;
                    below[x * 3 + c] += e * (3.0f / 16);
                    below[(x + 1) * 3 + c] += e * (5.0f / 16);
                    below[(x + 2) * 3 + c] += e * (1.0f / 16);
                }
            }
            done[y].store(x1, std::memory_order_release);
        }
    });
}
