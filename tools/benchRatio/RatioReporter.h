// The console table of Google Benchmark, keeping each benchmark's counters so that the program
// can close with one line that sets its figures against their reference, read at a glance.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            for (const auto& [name, counter] : run.counters) {
                Sum& s = sums_[{run.benchmark_name(), name}];
                s.total += counter.value;
                ++s.count;
            }
        }
    }

    // The counter's mean over the repetitions of the named benchmark (as printed in the table,
    // e.g. "zint/QR_v5_M" or "BM_Spdlog_Buffered/real_time/threads:4"); 0 when it did not run.
    double value(const std::string& benchmark, const std::string& counter) const {
        auto it = sums_.find({benchmark, counter});
        return it == sums_.end() || it->second.count == 0 ? 0.0 : it->second.total / it->second.count;
    }

    // "1.23x", or "n/a" when either side did not run.
    std::string ratio(const std::string& ours, const std::string& reference, const std::string& counter) const {
        const double a = value(ours, counter), b = value(reference, counter);
        if (a <= 0 || b <= 0) return "n/a";
        char text[32];
        std::snprintf(text, sizeof text, "%.2fx", a / b);
        return text;
    }

    // Runs the benchmarks chosen on the command line with this reporter.
    static void run(RatioReporter& reporter, int* argc, char** argv) {
        benchmark::Initialize(argc, argv);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
    }

private:
    struct Sum {
        double total = 0;
        int count = 0;
    };
    std::map<std::pair<std::string, std::string>, Sum> sums_;
};
