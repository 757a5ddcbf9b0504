/* engine_table_bench.cpp - each engine's shade table from the default
   picture's palette, the plain scans of its rule (reference/) beside
   build_engine_table, both on the calling thread. */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_fixture.h"
#include "generator/engine_table.h"
#include "reference/engine_reference.h"

namespace {

/* The default palette as a PCX file holds it, at 8 bits. */
EnginePalette bench_engine_palette() {
    const BenchPictures& p = bench_pictures();
    EnginePalette palette;
    palette.count = 256;
    palette.bits = 6;
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) palette.rgb[i][k] = p.palette[i][k];
    return palette;
}

// Turns the case number from the registrations below into options. Cases 0 and 2 leave the rules
// at their TableOptions default; any number outside 0 to 3 gives the build_palette format.
TableOptions bench_options(int which) {
    TableOptions o;
    switch (which) {
    case 0: o.format = TableFormat::doom_colormap; break;
    // The comma joins both assignments into one statement, so format and rules are both set before
    // the break.
    case 1: o.format = TableFormat::doom_colormap, o.rules = TableRules::freedoom; break;
    case 2: o.format = TableFormat::quake_colormap; break;
    case 3: o.format = TableFormat::quake_colormap, o.rules = TableRules::overbright; break;
    default: o.format = TableFormat::build_palette; break;
    }
    return o;
}

// The palette and options are made before the loop, so only the table's making is timed.
void engine_reference_bench(benchmark::State& state, int which) {
    const EnginePalette palette = bench_engine_palette();
    const TableOptions options = bench_options(which);
    for (auto _ : state) benchmark::DoNotOptimize(engine_table_reference(palette, options));
}

// Times build_engine_table on the same inputs as the reference, then compares the last table built
// with the reference's once, after the timed loop.
void engine_table_bench(benchmark::State& state, int which) {
    const EnginePalette palette = bench_engine_palette();
    const TableOptions options = bench_options(which);
    // Kept outside the loop so that the last table is still there to compare.
    std::vector<std::uint8_t> file;
    std::string error;
    for (auto _ : state) {
        if (!build_engine_table(palette, options, &file, &error)) state.SkipWithError(error.c_str());
        // Makes the compiler treat the table's bytes as read, so their writes are not dropped.
        benchmark::ClobberMemory();
    }
    /* The same bytes, or the ratio means nothing. */
    if (file != engine_table_reference(palette, options)) state.SkipWithError("the table differs from the plain scans'");
}

}  // namespace

// The name before the slash pairs the two runs in the printed summary, and the last argument picks
// the case in bench_options. Both lines of a pair must pass the same number, or the ratio would
// set two different tables against each other.
BENCHMARK_CAPTURE(engine_reference_bench, doom_id, 0)->Name("doom_id/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_table_bench, doom_id, 0)->Name("doom_id/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_reference_bench, doom_freedoom, 1)->Name("doom_freedoom/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_table_bench, doom_freedoom, 1)->Name("doom_freedoom/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_reference_bench, quake_qlumpy, 2)->Name("quake_qlumpy/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_table_bench, quake_qlumpy, 2)->Name("quake_qlumpy/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_reference_bench, quake_overbright, 3)->Name("quake_overbright/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_table_bench, quake_overbright, 3)->Name("quake_overbright/ours")->Unit(benchmark::kMillisecond);
// Case 4 has no label of its own in bench_options and is served by its default branch.
BENCHMARK_CAPTURE(engine_reference_bench, build_palette, 4)->Name("build_palette/reference")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engine_table_bench, build_palette, 4)->Name("build_palette/ours")->Unit(benchmark::kMillisecond);
