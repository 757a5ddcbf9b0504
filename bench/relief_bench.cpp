/* relief_bench.cpp - the light map, and one relief frame on the default
   pictures beside the plain loop. */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_fixture.h"
#include "demo/demo.h"
#include "reference/reference.h"

namespace {

using Render = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                        std::uint16_t, std::uint16_t, std::uint8_t*);

/* The light map has no plain twin: the demo's loop is the plain one. */
void light_map_bench(benchmark::State& state) {
    std::vector<std::uint8_t> light(table_buffer_size);
    for (auto _ : state) {
        build_light_map_into(light.data());
        benchmark::ClobberMemory();
    }
}

/* The demo's frame: prepared once for the default pictures, as the demo
   prepares for its files. */
void render_prepared(const std::uint8_t* height, const std::uint8_t* colour, const std::uint8_t* light,
                     const std::uint8_t* shade, std::uint16_t mouse_x, std::uint16_t mouse_y, std::uint8_t* back) {
    static const std::unique_ptr<ReliefPrepared> prepared = [] {
        const BenchPictures& p = bench_pictures();
        auto r = std::make_unique<ReliefPrepared>();
        prepare_relief(p.height.data(), p.colour.data(), p.light.data(), p.shade.data(), r.get());
        return r;
    }();
    render_relief_rows_prepared(*prepared, height, colour, light, shade, mouse_x, mouse_y, back);
}

/* The centre, the corners and the middles of the edges. */
const std::vector<BenchMouse>& grid_positions() {
    static const std::vector<BenchMouse> positions = [] {
        std::vector<BenchMouse> m;
        for (int y : {0, surface_height / 2, surface_height - 1})
            for (int x : {0, surface_width / 2, surface_width - 1})
                m.push_back({static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
        return m;
    }();
    return positions;
}

const std::vector<BenchMouse>& centre_position() {
    static const std::vector<BenchMouse> centre = {{surface_width / 2, surface_height / 2}};
    return centre;
}

/* One frame per iteration, the light moving from position to position. */
template <Render render, const std::vector<BenchMouse>& (*positions)()>
void frame_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    const std::vector<BenchMouse>& mouse = positions();
    std::vector<std::uint8_t> back(surface_buffer_size);
    /* The record is prepared here, outside the timing. */
    render_prepared(p.height.data(), p.colour.data(), p.light.data(), p.shade.data(), 0, 0, back.data());
    std::size_t n = 0;
    for (auto _ : state) {
        const BenchMouse& m = mouse[n++ % mouse.size()];
        render(p.height.data(), p.colour.data(), p.light.data(), p.shade.data(), m.x, m.y, back.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(light_map_bench)->Name("light_map/ours");
/* Positions sweeping the picture and beyond. */
BENCHMARK(frame_bench<render_relief_rows_reference, bench_mouse_positions>)->Name("relief_frame/reference");
BENCHMARK(frame_bench<render_prepared, bench_mouse_positions>)->Name("relief_frame/ours");
BENCHMARK(frame_bench<render_relief_rows, bench_mouse_positions>)->Name("relief_frame/ours_whole_frame");
/* The centre, corners and edges, averaged. */
BENCHMARK(frame_bench<render_relief_rows_reference, grid_positions>)->Name("relief_frame_grid/reference");
BENCHMARK(frame_bench<render_prepared, grid_positions>)->Name("relief_frame_grid/ours");
BENCHMARK(frame_bench<render_relief_rows, grid_positions>)->Name("relief_frame_grid/ours_whole_frame");
/* The light at the centre, where nearly every pixel is lit: the frame
   that skips the dark beside the one that renders every pixel. */
BENCHMARK(frame_bench<render_relief_rows, centre_position>)->Name("relief_frame_centre/reference_whole_frame");
BENCHMARK(frame_bench<render_prepared, centre_position>)->Name("relief_frame_centre/ours");
