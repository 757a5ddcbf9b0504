/* publish_bench.cpp - what handing the picture to the window costs the
   program's thread: one publication beside a plain copy of display memory,
   and the demo's frame with its per-frame service point beside the frame
   alone. */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_fixture.h"
#include "demo/demo.h"
#include "display/display_publish.h"
#include "machine/mode13.h"
#include "platform/pc.h"
#include "reference/reference.h"

namespace {

void copy_display_bench(benchmark::State& state) {
    std::vector<std::uint8_t> copy(mode13_pixels);
    for (auto _ : state) {
        ++pc_display_memory[0];
        std::memcpy(copy.data(), pc_display_memory, mode13_pixels);
        benchmark::ClobberMemory();
    }
}

/* Every call publishes: display memory changed, forced past the refresh limit. */
void publish_bench(benchmark::State& state) {
    for (auto _ : state) {
        ++pc_display_memory[0];
        display_publish(true);
        benchmark::ClobberMemory();
    }
}

/* The demo's frame as it lands in display memory, with or without the
   publication its service point makes (at most once per refresh). */
template <bool publish>
void demo_frame_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    const std::vector<BenchMouse>& mouse = bench_mouse_positions();
    std::size_t n = 0;
    for (auto _ : state) {
        const BenchMouse& m = mouse[n++ % mouse.size()];
        render_relief_rows(p.height.data(), p.colour.data(), p.light.data(), p.shade.data(), m.x, m.y,
                           pc_display_memory);
        if (publish) display_publish(false);
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(copy_display_bench)->Name("publish_frame/reference");
BENCHMARK(publish_bench)->Name("publish_frame/ours");
BENCHMARK(demo_frame_bench<false>)->Name("frame_with_publication/reference");
BENCHMARK(demo_frame_bench<true>)->Name("frame_with_publication/ours");
