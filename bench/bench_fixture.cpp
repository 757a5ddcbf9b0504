/* bench_fixture.cpp - the default pictures, their shade table and light map,
   made once in memory for all benchmarks. */
#include "bench/bench_fixture.h"

#include <cstring>

#include "demo/demo.h"
#include "reference/reference.h"
#include "tools/default_pictures.h"

// Makes the benchmarks' shared inputs on first use: each function fills a local static through a
// lambda and returns a reference to it, so later calls rebuild nothing. bench_queries starts its
// blends from the palette of bench_pictures, so asking for queries makes the pictures too.
const BenchPictures& bench_pictures() {
    static const BenchPictures pictures = [] {
        BenchPictures p;
        p.colour.assign(surface_buffer_size, 0);
        p.height.assign(surface_buffer_size, 0);
        p.light.assign(table_buffer_size, 0);
        p.shade.assign(table_buffer_size, 0);
        draw_default_pictures(p.colour.data(), p.height.data());
        make_default_palette(p.palette);
        // The reference shade table below is passed no palette, so the current one must be set
        // first.
        std::memcpy(toolkit_state.palette, p.palette, sizeof(Palette));
        build_light_map_into(p.light.data());
        std::vector<std::uint8_t> scratch(2 * table_buffer_size);
        make_shade_table_reference(p.shade.data(), scratch.data());
        return p;
    }();
    // Runs on every call, so a benchmark starts from this palette even if something changed it
    // since.
    std::memcpy(toolkit_state.palette, pictures.palette, sizeof(Palette));
    return pictures;
}

const std::vector<BenchMouse>& bench_mouse_positions() {
    static const std::vector<BenchMouse> positions = [] {
        std::vector<BenchMouse> m;
        for (int y = 0; y < 200; y += 23)
            for (int x = 0; x < surface_width; x += 29) m.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
        m.push_back({160, 100});
        m.push_back({319, 199});
        // The largest 16-bit position, far outside the picture.
        m.push_back({65535, 65535});
        return m;
    }();
    return positions;
}

const std::vector<BenchQuery>& bench_queries() {
    static const std::vector<BenchQuery> queries = [] {
        const BenchPictures& p = bench_pictures();
        std::vector<BenchQuery> q;
        for (double target : {63.0, 0.0})
            for (int i = 0; i < 256; i += 5)
                for (int s = 0; s < 256; s += 7) {
                    float c[3];
                    for (int k = 0; k < 3; ++k) {
                        float start = p.palette[i][k];
                        // The factor is 1/256, so s = 0 gives the palette colour itself and s =
                        // 252 stops short of the target: 20 toward 63 ends near 62.3.
                        c[k] = static_cast<float>(start + (target - start) * s * 0.00390625);
                    }
                    q.push_back({c[0], c[1], c[2]});
                }
        return q;
    }();
    return queries;
}
