/* bench_main.cpp - runs the benchmarks, then prints for each hot path the
   time of the plain reference, the time of ours and their ratio.

   Benchmarks come in families named FAMILY/reference and FAMILY/ours (with
   any arguments after it, such as threads:1); every "ours" run is set
   against its family's reference from the same run. */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Timing {
    std::string family, variant;
    double nanoseconds;
};

double nanoseconds_per(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return 1.0;
    case benchmark::kMicrosecond: return 1e3;
    case benchmark::kMillisecond: return 1e6;
    case benchmark::kSecond: return 1e9;
    }
    return 1.0;
}

/* The console report as usual, keeping each plain run's time. */
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    std::vector<Timing> timings;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            std::string name = run.benchmark_name();
            std::size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            double ns = run.GetAdjustedRealTime() * nanoseconds_per(run.time_unit);
            timings.push_back({name.substr(0, slash), name.substr(slash + 1), ns});
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

std::string readable(double ns) {
    char text[32];
    if (ns >= 1e6)
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    else if (ns >= 1e3)
        std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    return text;
}

void print_summary(const std::vector<Timing>& timings) {
    std::map<std::string, double> reference;
    for (const Timing& t : timings)
        if (t.variant.rfind("reference", 0) == 0) reference[t.family] = t.nanoseconds;
    std::printf("\n%-16s %-26s %12s %12s %9s\n", "path", "variant", "reference", "ours", "ratio");
    for (const Timing& t : timings) {
        if (t.variant.rfind("ours", 0) != 0) continue;
        auto found = reference.find(t.family);
        if (found == reference.end()) {
            std::printf("%-16s %-26s %12s %12s %9s\n", t.family.c_str(), t.variant.c_str(), "-",
                        readable(t.nanoseconds).c_str(), "-");
            continue;
        }
        std::printf("%-16s %-26s %12s %12s %8.1fx\n", t.family.c_str(), t.variant.c_str(),
                    readable(found->second).c_str(), readable(t.nanoseconds).c_str(), found->second / t.nanoseconds);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_summary(reporter.timings);
    return 0;
}
