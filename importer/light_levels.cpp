/* light_levels.cpp - the demo's level rule, counted over many lights. */
#include "importer/light_levels.h"

#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "importer/parallel.h"

namespace {

constexpr int grid = 20;

}  // namespace

void count_shown_levels(const std::uint8_t* height, int threads, std::uint64_t counts[256]) {
    /* The demo's light map, built by the demo's own code. */
    std::vector<std::uint8_t> light(65536);
    std::uint8_t* kept = demo_state.light_map;
    demo_state.light_map = light.data();
    build_light_map();
    demo_state.light_map = kept;

    /* Each light position counts into its own row; rows are summed in order. */
    std::vector<std::uint64_t> per_light(std::size_t{grid} * grid * 256, 0);
    run_chunks(grid * grid, threads, [&](int n) {
        int mouse_x = (n % grid) * 320 / grid + 320 / grid / 2;
        int mouse_y = (n / grid) * 200 / grid + 200 / grid / 2;
        std::uint64_t* out = &per_light[std::size_t(n) * 256];
        for (int y = 1; y <= 197; ++y)
            for (int x = 0; x < 320; ++x) {
                int p = 320 * y + x;
                int u = height[p + 1] - height[p - 1] - (x - mouse_x) + 128;
                int v = height[p + 320] - height[p - 320] - (y - mouse_y) + 128;
                if (u > 255 || u < 0) u = 255;
                if (v > 255 || v < 0) v = 255;
                ++out[light[v * 256 + u]];
            }
    });
    std::memset(counts, 0, 256 * sizeof counts[0]);
    for (int n = 0; n < grid * grid; ++n)
        for (int l = 0; l < 256; ++l) counts[l] += per_light[std::size_t(n) * 256 + l];
}
