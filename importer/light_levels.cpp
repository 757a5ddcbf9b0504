/* light_levels.cpp - the demo's level rule, counted over many lights. */
#include "importer/light_levels.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "demo/demo.h"
#include "importer/parallel.h"
#include "machine/mode13.h"
#include "toolkit/toolkit.h"

namespace {

constexpr int grid = 20;

}  // namespace

void count_shown_levels(const std::uint8_t* height, int threads, std::uint64_t counts[256]) {
    /* The demo's light map and level rule, by the demo's own code. */
    std::vector<std::uint8_t> light(table_buffer_size);
    build_light_map_into(light.data());

    /* The part of relief_light_index that does not depend on the light:
       each drawn pixel's slope less its own position, plus 128, across
       and down; the light's position is added per light. */
    constexpr int rows = relief_last_row - relief_first_row + 1, drawn = rows * mode13_width;
    std::vector<std::int16_t> across(drawn), down(drawn);
    for (int y = relief_first_row; y <= relief_last_row; ++y)
        for (int x = 0; x < mode13_width; ++x) {
            const std::uint8_t* h = height + mode13_width * y + x;
            const std::size_t i = std::size_t(y - relief_first_row) * mode13_width + x;
            across[i] = static_cast<std::int16_t>(h[1] - h[-1] - x + 128);
            down[i] = static_cast<std::int16_t>(h[mode13_width] - h[-mode13_width] - y + 128);
        }
    /* Each light position counts into its own row; rows are summed in order. */
    std::vector<std::uint32_t> per_light(std::size_t{grid} * grid * 256, 0);
    run_chunks(grid * grid, threads, [&](int n) {
        const int mouse_x = (n % grid) * mode13_width / grid + mode13_width / grid / 2;
        const int mouse_y = (n / grid) * mode13_height / grid + mode13_height / grid / 2;
        /* Four tallies in turn, so that runs of one level do not wait on
           their own last increment. */
        std::uint32_t tally[4][256] = {};
        std::uint16_t index[mode13_width];
        for (int row = 0; row < rows; ++row) {
            const std::int16_t* a = &across[std::size_t(row) * mode13_width];
            const std::int16_t* d = &down[std::size_t(row) * mode13_width];
            for (int x = 0; x < mode13_width; ++x) {
                /* Below 0 or above 255 (negative ones wrap to huge): 255. */
                const unsigned column = std::min(static_cast<unsigned>(a[x] + mouse_x), 255u);
                const unsigned line = std::min(static_cast<unsigned>(d[x] + mouse_y), 255u);
                index[x] = static_cast<std::uint16_t>(line << 8 | column);
            }
            for (int x = 0; x < mode13_width; x += 4) {
                ++tally[0][light[index[x]]];
                ++tally[1][light[index[x + 1]]];
                ++tally[2][light[index[x + 2]]];
                ++tally[3][light[index[x + 3]]];
            }
        }
        std::uint32_t* out = &per_light[std::size_t(n) * 256];
        for (int l = 0; l < 256; ++l) out[l] = tally[0][l] + tally[1][l] + tally[2][l] + tally[3][l];
    });
    std::memset(counts, 0, 256 * sizeof counts[0]);
    for (int n = 0; n < grid * grid; ++n)
        for (int l = 0; l < 256; ++l) counts[l] += per_light[std::size_t(n) * 256 + l];
}
