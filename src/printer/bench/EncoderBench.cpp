// Throughput of the print-data encoder on label-sized pages (bytes of 1-bit page per second).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "src/printer/PrintDataEncoder.h"

namespace {

// A 384-dot (48 mm) label of 1200 rows: margins, text-like noise, bars and repeated rules.
std::vector<uint8_t> labelPage(int rows, int width) {
    const size_t stride = printRowStride(width);
    std::vector<uint8_t> page(rows * stride, 0);
    std::mt19937 rng(7);
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = page.data() + y * stride;
        int band = (y / 40) % 4;
        if (band == 1) {
            for (size_t i = 4; i + 4 < stride; ++i) row[i] = static_cast<uint8_t>(rng());
        } else if (band == 2) {
            for (size_t i = 4; i + 4 < stride; ++i) row[i] = (i % 3) ? 0xFF : 0x00;
        } else if (band == 3 && y % 40 < 2) {
            for (size_t i = 0; i < stride; ++i) row[i] = 0xFF;
        }
    }
    return page;
}

void BM_buildPrintRows(benchmark::State& state) {
    const int rows = 1200, width = static_cast<int>(state.range(0));
    const std::vector<uint8_t> page = labelPage(rows, width);
    for (auto _ : state) {
        auto records = buildPrintRows(page.data(), rows, width);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_buildPrintRows)->Arg(384)->Arg(576)->Arg(832);

}  // namespace

BENCHMARK_MAIN();
