/* harnex_bench.cpp - the generator as a whole process, headless, on the
   default picture: the program as built beside the same program built with
   the plain colour scans (QUORVEL_LITERAL_COLOUR_MATCH).

   The programs and the picture's folder come from the environment, which
   `make bench` sets: QUORVEL_BENCH_HARNEX, QUORVEL_BENCH_HARNEX_LITERAL and
   QUORVEL_BENCH_PICTURES (a folder holding vf2.pcx).  Without them the
   benchmarks are skipped with a note. */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "demo/demo_files.h"

namespace {

/* Runs `program vf2.pcx` in `folder` with no display and no key to wait
   for; true when it ended with status 0. */
bool run_harnex(const char* program, const char* folder) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0 || chdir(folder) != 0) _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        setenv("QUORVEL_VIDEO", "headless", 1);
        unsetenv("QUORVEL_SNAPSHOT");
        unsetenv("QUORVEL_MOUSE");
        execl(program, program, colour_picture_name, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void harnex_bench(benchmark::State& state, const char* program_variable) {
    const char* program = std::getenv(program_variable);
    const char* folder = std::getenv("QUORVEL_BENCH_PICTURES");
    if (!program || !folder) {
        state.SkipWithError((std::string("set ") + program_variable + " and QUORVEL_BENCH_PICTURES (make bench does)").c_str());
        return;
    }
    for (auto _ : state) {
        if (!run_harnex(program, folder)) {
            state.SkipWithError((std::string(program) + " " + colour_picture_name + " failed in " + folder).c_str());
            return;
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(harnex_bench, literal, "QUORVEL_BENCH_HARNEX_LITERAL")
    ->Name("harnex_process/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(harnex_bench, ours, "QUORVEL_BENCH_HARNEX")
    ->Name("harnex_process/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
