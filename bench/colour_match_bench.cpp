/* colour_match_bench.cpp - nearest colour, blend tables and the whole shade
   table on the default palette, the plain scan beside the toolkit's; the
   shade table on the pool's helpers beside helpers started and joined for
   each call (shade_pool), and on two allowed CPUs beside one
   (shade_two_cpus: a ratio of at least 1 means two are not slower; the
   two-CPU run also builds tables on one CPU and two by turns, shows the
   speed-up as its counter vs_one_cpu and fails when two are slower by
   more than the measure's noise). */
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_fixture.h"
#include "reference/reference.h"
#include "toolkit/colour_match_internal.h"
#include "toolkit/chunk_runner.h"
#include "toolkit/testing.h"
#include "toolkit/thread_pool.h"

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

/* As the generator builds it (make_shade_table): the even steps of both
   blend tables, then the interleave. */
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

/* The shade table with helpers started and joined for each call, as every
   table was built before the pool. */
void shade_table_threads_per_call_bench(benchmark::State& state) {
    chunk_runner_start_threads_per_call(true);
    shade_table_bench(state);
    chunk_runner_start_threads_per_call(false);
}

/* Every thread of this process, the pool's helpers included, limited to
   the first `cpus` CPUs of `mask`. */
void allow_cpus(const cpu_set_t& mask, int cpus) {
    cpu_set_t few;
    CPU_ZERO(&few);
    for (int cpu = 0, chosen = 0; cpu < CPU_SETSIZE && chosen < cpus; ++cpu)
        if (CPU_ISSET(cpu, &mask)) CPU_SET(cpu, &few), ++chosen;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return;
    while (dirent* task = readdir(tasks))
        if (task->d_name[0] != '.') sched_setaffinity(std::atoi(task->d_name), sizeof few, &few);
    closedir(tasks);
}

/* The shade table as a process started on `cpus` CPUs builds it: on as
   many threads as it may use. */
void make_table_on_cpus(const cpu_set_t& all, int cpus, std::vector<std::uint8_t>* tables) {
    allow_cpus(all, cpus);
    colour_match_set_threads(cpus_allowed_now());
    make_shade_table(tables[0].data(), tables[1].data(), tables[2].data());
    benchmark::ClobberMemory();
}

/* The best of several tables on one CPU against the best on two, built by
   turns so that a burst of load on a shared machine meets both. */
double speed_on_two_against_one(const cpu_set_t& all, std::vector<std::uint8_t>* tables) {
    using clock = std::chrono::steady_clock;
    std::chrono::duration<double> best[2] = {std::chrono::hours(1), std::chrono::hours(1)};
    for (int turn = 0; turn < 40; ++turn) {
        const int cpus = 1 + turn % 2;
        const clock::time_point start = clock::now();
        make_table_on_cpus(all, cpus, tables);
        best[cpus - 1] = std::min(best[cpus - 1], std::chrono::duration<double>(clock::now() - start));
    }
    return best[0] / best[1];
}

void shade_table_on_cpus_bench(benchmark::State& state) {
    cpu_set_t all;
    const int cpus = static_cast<int>(state.range(0));
    if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < cpus) {
        state.SkipWithError("fewer CPUs allowed than the case needs");
        return;
    }
    bench_pictures();
    std::vector<std::uint8_t> tables[3] = {std::vector<std::uint8_t>(table_buffer_size),
                                           std::vector<std::uint8_t>(table_buffer_size),
                                           std::vector<std::uint8_t>(table_buffer_size)};
    for (auto _ : state) make_table_on_cpus(all, cpus, tables);
    state.counters["threads"] = colour_match_threads();
    if (cpus == 2) {
        /* Measured once; the library calls this function again for each
           trial count. */
        static const double speed = speed_on_two_against_one(all, tables);
        state.counters["vs_one_cpu"] = speed;
        /* A few percent either way is the measure's own noise. */
        if (speed < 0.95) {
            /* The job waits for its helper's last chunk: a second CPU busy
               with other work shows here. */
            double load[1] = {0};
            char why[200];
            std::snprintf(why, sizeof why,
                          "the shade table on 2 CPUs is slower than on 1 (%.2fx the speed; load average %.1f on %d "
                          "CPUs: rerun on a quieter machine)",
                          speed, getloadavg(load, 1) == 1 ? load[0] : -1.0, CPU_COUNT(&all));
            state.SkipWithError(why);
        }
    }
    colour_match_set_threads(0);
    allow_cpus(all, CPU_SETSIZE);
}

const int pool_size = thread_pool_size();

}  // namespace

BENCHMARK(nearest_colour_reference_bench)->Name("nearest_colour/reference");
BENCHMARK(nearest_colour_bench)->Name("nearest_colour/ours");
BENCHMARK(blend_table_reference_bench)->Name("blend_table/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(blend_table_bench)->Name("blend_table/ours")->ArgName("threads")->Arg(1)->Arg(pool_size)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_reference_bench)->Name("shade_table/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(shade_table_bench)->Name("shade_table/ours")->ArgName("threads")->Arg(1)->Arg(pool_size)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_threads_per_call_bench)->Name("shade_pool/reference")->ArgName("threads")->Arg(pool_size)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_bench)->Name("shade_pool/ours")->ArgName("threads")->Arg(pool_size)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_on_cpus_bench)->Name("shade_two_cpus/reference")->ArgName("cpus")->Arg(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(shade_table_on_cpus_bench)->Name("shade_two_cpus/ours")->ArgName("cpus")->Arg(2)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
