/* light_levels.cpp - the demo's level rule, counted over many lights. */
#include "importer/light_levels.h"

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

    /* Each light position counts into its own row; rows are summed in order. */
    std::vector<std::uint64_t> per_light(std::size_t{grid} * grid * 256, 0);
    run_chunks(grid * grid, threads, [&](int n) {
        int mouse_x = (n % grid) * mode13_width / grid + mode13_width / grid / 2;
        int mouse_y = (n / grid) * mode13_height / grid + mode13_height / grid / 2;
        std::uint64_t* out = &per_light[std::size_t(n) * 256];
        for (int y = relief_first_row; y <= relief_last_row; ++y)
            for (int x = 0; x < mode13_width; ++x) ++out[light[relief_light_index(height, x, y, mouse_x, mouse_y)]];
    });
    std::memset(counts, 0, 256 * sizeof counts[0]);
    for (int n = 0; n < grid * grid; ++n)
        for (int l = 0; l < 256; ++l) counts[l] += per_light[std::size_t(n) * 256 + l];
}
