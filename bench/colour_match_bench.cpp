/* colour_match_bench.cpp - nearest colour, blend tables and the whole shade
   table on the default palette, the plain scan beside the toolkit's. */
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "bench/bench_fixture.h"
#include "reference/reference.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/testing.h"

namespace {

void nearest_colour_reference_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    const std::vector<BenchQuery>& queries = bench_queries();
    std::size_t n = 0;
    for (auto _ : state) {
        const BenchQuery& q = queries[n++ % queries.size()];
        benchmark::DoNotOptimize(nearest_colour_reference(q.red, q.green, q.blue, p.palette));
    }
}

void nearest_colour_bench(benchmark::State& state) {
    const BenchPictures& p = bench_pictures();
    const std::vector<BenchQuery>& queries = bench_queries();
    std::size_t n = 0;
    for (auto _ : state) {
        const BenchQuery& q = queries[n++ % queries.size()];
        benchmark::DoNotOptimize(nearest_colour(q.red, q.green, q.blue, p.palette));
    }
}

void blend_table_reference_bench(benchmark::State& state) {
    bench_pictures();
    std::vector<std::uint8_t> out(table_buffer_size);
    for (auto _ : state) {
        make_blend_table_reference(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
        benchmark::ClobberMemory();
    }
}

void blend_table_bench(benchmark::State& state) {
    bench_pictures();
    colour_match_set_threads(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> out(table_buffer_size);
    for (auto _ : state) {
        make_blend_table(63.0f, 63.0f, 63.0f, out.data(), toolkit_state.palette);
        benchmark::ClobberMemory();
    }
    colour_match_set_threads(0);
}

void shade_table_reference_bench(benchmark::State& state) {
    bench_pictures();
    std::vector<std::uint8_t> shade(table_buffer_size), scratch(2 * table_buffer_size);
    for (auto _ : state) {
        make_shade_table_reference(shade.data(), scratch.data());
        benchmark::ClobberMemory();
    }
}

/* As the generator builds it (make_shade_table): both blend tables, then
   the interleave. */
void shade_table_bench(benchmark::State& state) {
    bench_pictures();
    colour_match_set_threads(static_cast<int>(state.range(0)));
    std::vector<std::uint8_t> shade(table_buffer_size), white(table_buffer_size), black(table_buffer_size);
    for (auto _ : state) {
        make_shade_table(white.data(), black.data(), shade.data());
        benchmark::ClobberMemory();
    }
    colour_match_set_threads(0);
}

const int all_cores = static_cast<int>(std::thread::hardware_concurrency());

}  // namespace

BENCHMARK(nearest_colour_reference_bench)->Name("nearest_colour/reference");
BENCHMARK(nearest_colour_bench)->Name("nearest_colour/ours");
BENCHMARK(blend_table_reference_bench)->Name("blend_table/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(blend_table_bench)->Name("blend_table/ours")->ArgName("threads")->Arg(1)->Arg(all_cores)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_reference_bench)->Name("shade_table/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(shade_table_bench)->Name("shade_table/ours")->ArgName("threads")->Arg(1)->Arg(all_cores)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
