/* relief_bench.cpp - the light map, and one relief frame on the default
   pictures beside the plain loop. */
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_fixture.h"
#include "demo/demo.h"
#include "reference/reference.h"

namespace {

/* The light map has no plain twin: the demo's loop is the plain one. */
void light_map_bench(benchmark::State& state) {
    std::vector<std::uint8_t> light(table_buffer_size);
    for (auto _ : state) {
        build_light_map_into(light.data());
        benchmark::ClobberMemory();
    }
}

/* One frame per iteration, the light moving from position to position. */
template <void (*render)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                         std::uint16_t, std::uint16_t, std::uint8_t*)>
void frame_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    const std::vector<BenchMouse>& mouse = bench_mouse_positions();
    std::vector<std::uint8_t> back(surface_buffer_size);
    std::size_t n = 0;
    for (auto _ : state) {
        const BenchMouse& m = mouse[n++ % mouse.size()];
        render(p.height.data(), p.colour.data(), p.light.data(), p.shade.data(), m.x, m.y, back.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(light_map_bench)->Name("light_map/ours");
BENCHMARK(frame_bench<render_relief_rows_reference>)->Name("relief_frame/reference");
BENCHMARK(frame_bench<render_relief_rows>)->Name("relief_frame/ours");
