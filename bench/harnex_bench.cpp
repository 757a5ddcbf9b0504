/* harnex_bench.cpp - the generator as a whole process, headless, on the
   default picture: the program as built beside the same program built with
   the plain colour scans (QUORVEL_LITERAL_COLOUR_MATCH).

   The programs and the picture's folder come from the environment, which
   `make bench` sets: QUORVEL_BENCH_HARNEX, QUORVEL_BENCH_HARNEX_LITERAL and
   QUORVEL_BENCH_PICTURES (a folder holding vf2.pcx).  Without them the
   benchmarks are skipped with a note.  Each run is spawned (posix_spawn,
   no copy of this process's page tables), so what is timed is the
   program's own start, work and end. */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo_files.h"

namespace {

/* This process's environment for the program: no display, no snapshot,
   no mouse script. */
std::vector<std::string> program_environment() {
    std::vector<std::string> kept = {"QUORVEL_VIDEO=headless"};
    for (char** e = environ; *e; ++e) {
        const char* name_ends = std::strchr(*e, '=');
        const std::string name(*e, name_ends ? name_ends - *e : std::strlen(*e));
        if (name != "QUORVEL_VIDEO" && name != "QUORVEL_SNAPSHOT" && name != "QUORVEL_MOUSE") kept.push_back(*e);
    }
    return kept;
}

/* Runs `program vf2.pcx` in `folder` with no display and no key to wait
   for (standard input and output /dev/null); true when it ended with
   status 0. */
bool run_harnex(const char* program, const char* folder, const std::vector<std::string>& environment) {
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(colour_picture_name), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    bool ready = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
                 posix_spawn_file_actions_addchdir_np(&actions, folder) == 0;
    pid_t child = -1;
    bool spawned = ready && posix_spawn(&child, program, &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (!spawned || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void harnex_bench(benchmark::State& state, const char* program_variable) {
    const char* program = std::getenv(program_variable);
    const char* folder = std::getenv("QUORVEL_BENCH_PICTURES");
    if (!program || !folder) {
        state.SkipWithError((std::string("set ") + program_variable + " and QUORVEL_BENCH_PICTURES (make bench does)").c_str());
        return;
    }
    const std::vector<std::string> environment = program_environment();
    for (auto _ : state) {
        if (!run_harnex(program, folder, environment)) {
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
