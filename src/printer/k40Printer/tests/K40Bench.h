#pragma once
// The two K40 classes against the simulated K40 family: the K40 of type code 0x0301 (sub-type 1)
// and the K40M5Q (no sub-type).
#include <cstdlib>
#include <cstring>

#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/qvPrinter/tests/SimBench.h"

using qvsim::Bytes;

class K40Bench : public SimBenchOf<Ck40Printer> {
protected:
    K40Bench() { m_model = "K40"; }
    void startK40(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        start([&](qvsim::SimProfile& s) {
            s.subType = 1;
            if (change) change(s);
        });
    }
};

class M5QBench : public SimBenchOf<Ck40M5QPrinter> {
protected:
    M5QBench() { m_model = "K40"; }
};

inline unsigned char* copyOf(const Bytes& b) {
    auto* d = static_cast<unsigned char*>(std::malloc(b.size()));
    std::memcpy(d, b.data(), b.size());
    return d;
}

// Rows of identical, changing and blank runs: rows [0, 10) blank, then a pattern that changes
// every 7 rows, with a blank run across row 300.
inline Bytes k40Page(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    Bytes page(static_cast<size_t>(rows) * stride, 0);
    for (int r = 10; r < rows; ++r) {
        if (r >= 290 && r < 330) continue;
        for (int b = 0; b < stride; ++b) page[static_cast<size_t>(r) * stride + b] = static_cast<uint8_t>((r / 7) * 11 + b * 5);
        if (widthDots % 8) page[static_cast<size_t>(r) * stride + stride - 1] &= static_cast<uint8_t>(0xFF << (8 - widthDots % 8));
    }
    return page;
}
