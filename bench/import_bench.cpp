/* import_bench.cpp - a whole photo import as a process, beside
   ImageMagick's plain conversion of the same photo:

     convert PHOTO -resize 320x200! +dither -colors 255 out.pcx
     quorvel-import PHOTO FOLDER

   The photo and the importer come from the environment, which `make bench`
   sets: QUORVEL_BENCH_PHOTO (a multi-megapixel JPEG) and
   QUORVEL_BENCH_IMPORT.  ImageMagick's `convert` is found on the PATH.
   Without them the benchmarks are skipped with a note. */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

/* Runs argv with standard output and error to /dev/null; true on status 0. */
bool run(const std::vector<std::string>& args) {
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(127);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void import_bench(benchmark::State& state, bool ours) {
    const char* photo = std::getenv("QUORVEL_BENCH_PHOTO");
    const char* importer = std::getenv("QUORVEL_BENCH_IMPORT");
    if (!photo || !importer) {
        state.SkipWithError("set QUORVEL_BENCH_PHOTO and QUORVEL_BENCH_IMPORT (make bench does)");
        return;
    }
    char folder[] = "/tmp/quorvel-import-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    std::vector<std::string> command =
        ours ? std::vector<std::string>{importer, photo, folder}
             : std::vector<std::string>{"convert", photo, "-resize", "320x200!", "+dither", "-colors", "255",
                                        std::string(folder) + "/out.pcx"};
    for (auto _ : state) {
        if (!run(command)) {
            state.SkipWithError((command[0] + " failed on " + photo).c_str());
            break;
        }
    }
    run({"rm", "-rf", folder});
}

}  // namespace

BENCHMARK_CAPTURE(import_bench, imagemagick, false)
    ->Name("photo_import_process/reference")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(import_bench, ours, true)
    ->Name("photo_import_process/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
