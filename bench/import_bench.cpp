/* import_bench.cpp - a whole photo import as a process, beside
   ImageMagick's plain conversion of the same photo, run in turn on each
   iteration:

     convert PHOTO -resize 320x200! +dither -colors 255 out.pcx
     quorvel-import PHOTO FOLDER

   The photos are 4, 12 and 24 megapixel JPEGs and a 12 megapixel PNG
   that make_test_photo (found beside the importer) writes into a
   temporary folder on first use, and QUORVEL_BENCH_PHOTO as well when it
   is set.  The importer comes from
   QUORVEL_BENCH_IMPORT, which `make bench` sets; ImageMagick's `convert`
   is found on the PATH.  Without the importer the benchmarks are skipped
   with a note.  The time shown is the importer's; the counters give
   ImageMagick's time over ours (above 1: we are faster) and each child's
   peak resident memory (wait4's ru_maxrss), ours over ImageMagick's. */
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ChildRun {
    bool ok = false;
    double seconds = 0;
    double peak_kib = 0;   /* the child's own maximum resident size */
};

/* Runs argv with standard input, output and error on /dev/null. */
ChildRun run(const std::vector<std::string>& args) {
    ChildRun result;
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child < 0) return result;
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
    struct rusage usage {};
    if (wait4(child, &status, 0, &usage) != child) return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_kib = static_cast<double>(usage.ru_maxrss);
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

const char* importer() { return std::getenv("QUORVEL_BENCH_IMPORT"); }

/* The folder of made photos, made once and removed at exit; empty when
   it cannot be made. */
struct PhotoFolder {
    std::string path;
    PhotoFolder() {
        char name[] = "/tmp/quorvel-import-bench-photos-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~PhotoFolder() {
        if (!path.empty()) run({"rm", "-rf", path});
    }
};

const std::string& photo_folder() {
    static const PhotoFolder folder;
    return folder.path;
}

/* The `format` ("jpeg", "png") photo of `width` x `height` made by
   make_test_photo, made on first use; empty when it cannot be. */
std::string made_photo(const std::string& format, int width, int height) {
    const std::string bin = importer(), folder = photo_folder();
    if (folder.empty()) return "";
    const std::string path =
        folder + "/photo-" + std::to_string(width) + "x" + std::to_string(height) + "." + format;
    if (access(path.c_str(), R_OK) == 0) return path;
    const std::string maker = bin.substr(0, bin.find_last_of('/') + 1) + "make_test_photo";
    if (!run({maker, format, path, std::to_string(width), std::to_string(height)}).ok) return "";
    return path;
}

void import_bench(benchmark::State& state, const char* format, int width, int height) {
    if (!importer()) {
        state.SkipWithError("set QUORVEL_BENCH_IMPORT (make bench does)");
        return;
    }
    std::string photo;
    if (width > 0) {
        photo = made_photo(format, width, height);
    } else if (const char* given = std::getenv("QUORVEL_BENCH_PHOTO")) {
        photo = given;
    }
    char folder[] = "/tmp/quorvel-import-bench-XXXXXX";
    if (photo.empty() || !mkdtemp(folder)) {
        state.SkipWithError("cannot make the photo or a temporary folder (is make_test_photo beside the importer?)");
        return;
    }
    const std::vector<std::string> ours{importer(), photo, folder};
    const std::vector<std::string> reference{"convert", photo, "-resize", "320x200!", "+dither", "-colors", "255",
                                             std::string(folder) + "/out.pcx"};
    double ours_seconds = 0, reference_seconds = 0, ours_peak = 0, reference_peak = 0;
    for (auto _ : state) {
        const ChildRun theirs = run(reference), mine = run(ours);
        if (!theirs.ok || !mine.ok) {
            state.SkipWithError(((theirs.ok ? ours[0] : reference[0]) + " failed on " + photo).c_str());
            break;
        }
        state.SetIterationTime(mine.seconds);
        ours_seconds += mine.seconds;
        reference_seconds += theirs.seconds;
        ours_peak = std::max(ours_peak, mine.peak_kib);
        reference_peak = std::max(reference_peak, theirs.peak_kib);
    }
    if (ours_seconds > 0 && ours_peak > 0 && reference_peak > 0) {
        state.counters["imagemagick_ms"] = 1000 * reference_seconds / state.iterations();
        state.counters["speedup"] = reference_seconds / ours_seconds;
        state.counters["peak_MiB"] = ours_peak / 1024;
        state.counters["imagemagick_peak_MiB"] = reference_peak / 1024;
        state.counters["memory_ratio"] = ours_peak / reference_peak;
    }
    run({"rm", "-rf", folder});
}

}  // namespace

BENCHMARK_CAPTURE(import_bench, 4mp, "jpeg", 2304, 1728)
    ->Name("photo_import_process/4MP")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(import_bench, 12mp, "jpeg", 4000, 3000)
    ->Name("photo_import_process/12MP")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(import_bench, 24mp, "jpeg", 6000, 4000)
    ->Name("photo_import_process/24MP")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(import_bench, 12mp_png, "png", 4000, 3000)
    ->Name("photo_import_process/12MP_PNG")->Unit(benchmark::kMillisecond)->UseManualTime();
/* A photo of one's own, timed the same way, only when one is named. */
const bool given_photo_timed = [] {
    if (!std::getenv("QUORVEL_BENCH_PHOTO")) return false;
    benchmark::RegisterBenchmark("photo_import_process/QUORVEL_BENCH_PHOTO", import_bench, "", 0, 0)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
    return true;
}();
