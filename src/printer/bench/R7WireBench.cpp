// Bytes and wire time at 230400 baud of one R7 page: the R7's shaping (blank top and bottom cut,
// rows of 41 dots or fewer as dot positions) beside the plain bitmap-row encoding of the same
// page, for a sparse label (text-like strokes, thin lines) and a dense one.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "src/printer/PrintDataEncoder.h"
#include "src/printer/r7Printer/Cr7Printer.h"

namespace {

constexpr int kRows = 600, kWidth = 384;
constexpr double kBytesPerSecond = 230400.0 / 10.0;  // 8 data bits, start and stop bit

size_t frameBytes(size_t data) { return 2 + 1 + (data > 255 ? 2 : 1) + data + 1 + 2; }

std::vector<uint8_t> page(bool dense) {
    const size_t stride = printRowStride(kWidth);
    std::vector<uint8_t> p(kRows * stride, 0);
    std::mt19937 rng(11);
    auto set = [&](int x, int y) { p[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int y = 60; y < kRows - 80; ++y) {
        set(8, y);  // frame lines
        set(kWidth - 9, y);
        if (dense) {
            for (int x = 16; x < kWidth - 16; ++x)
                if (rng() % 3 == 0) set(x, y);
        } else if ((y / 24) % 2 == 0) {
            for (int k = 0; k < 12; ++k) set(16 + static_cast<int>(rng() % (kWidth - 32)), y);  // strokes of text
        }
    }
    return p;
}

// Row-frame bytes of the whole page sent as blank runs and bitmap rows.
size_t plainBytes(const std::vector<uint8_t>& p) {
    size_t total = frameBytes(2);  // page size
    for (const auto& r : buildPrintRows(p.data(), kRows, kWidth))
        total += frameBytes(r.blankRows ? 3 : 6 + printRowStride(kWidth));
    return total;
}

// The same with the R7's shaping.
size_t r7Bytes(const std::vector<uint8_t>& p) {
    const size_t stride = printRowStride(kWidth);
    int top = 0;
    countLeadingBlankRows(p.data(), kRows, kWidth, &top);
    const uint8_t* first = p.data() + top * stride;
    auto records = buildPrintRows(first, kRows - top, kWidth);
    while (!records.empty() && records.back().blankRows) records.pop_back();
    size_t total = frameBytes(2) + frameBytes(2);  // blank-top count, page size
    for (const auto& r : records) {
        const int dots = r.dotCounts[0] + r.dotCounts[1] + r.dotCounts[2];
        if (r.blankRows)
            total += frameBytes(3);
        else if (dots >= Cr7Printer::kPositionRowDots)
            total += frameBytes(6 + stride);
        else
            total += frameBytes(6 + Cr7Printer::encodeDotPositions(first + r.startRow * stride, int(stride)).size());
    }
    return total;
}

void BM_r7Page(benchmark::State& state) {
    const std::vector<uint8_t> p = page(state.range(0) != 0);
    size_t r7 = 0, plain = 0;
    for (auto _ : state) {
        r7 = r7Bytes(p);
        plain = plainBytes(p);
        benchmark::DoNotOptimize(r7);
    }
    state.SetLabel(state.range(0) ? "dense" : "sparse");
    state.counters["r7_bytes"] = double(r7);
    state.counters["plain_bytes"] = double(plain);
    state.counters["r7_wire_ms"] = 1000.0 * double(r7) / kBytesPerSecond;
    state.counters["plain_wire_ms"] = 1000.0 * double(plain) / kBytesPerSecond;
}
BENCHMARK(BM_r7Page)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
