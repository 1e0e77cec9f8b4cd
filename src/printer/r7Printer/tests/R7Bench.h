#pragma once
// The R7 class against the simulated R7 (type 4, sub-type 0) at firmware 2.05.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/qvPrinter/tests/SimBench.h"

using qvsim::Bytes;

template <class Base>
class R7BenchOf : public Base {
public:
    R7BenchOf() { this->m_model = "R7"; }
    // The simulated R7 at firmware 2.05 (changed further by `change`).
    void startR7(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        this->start([&](qvsim::SimProfile& s) {
            s.firmware[0] = 2;
            s.firmware[1] = 5;
            if (change) change(s);
        });
    }
    std::vector<double> lengths() {
        std::vector<int> pages, copies;
        std::vector<double> l;
        std::vector<std::string> epc;
        this->p->takeCompletedPages(pages, copies, l, epc);
        return l;
    }
};

using R7Bench = R7BenchOf<SimBenchOf<Cr7Printer>>;

// A blank 1-bit page of rows x width dots and its dots.
struct R7Page {
    int rows, width;
    Bytes bytes;
    R7Page(int r, int w) : rows(r), width(w), bytes(static_cast<size_t>(r) * ((w + 7) / 8), 0) {}
    size_t stride() const { return static_cast<size_t>((width + 7) / 8); }
    void set(int x, int y) { bytes[y * stride() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
    bool dot(int x, int y) const { return bytes[y * stride() + x / 8] & (0x80 >> (x % 8)); }
};

// The simulator's page shows exactly the dots of `page` in its first `rows` rows, and has
// `rows` rows.
inline ::testing::AssertionResult samePicture(const qvsim::SimPage& got, const R7Page& page, int rows) {
    if (got.rows != rows) return ::testing::AssertionFailure() << "rows " << got.rows << " != " << rows;
    const int gotWidth = got.bytesPerRow * 8;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < std::max(gotWidth, page.width); ++x) {
            const bool want = x < page.width && page.dot(x, y);
            const bool have = x < gotWidth && got.dot(x, y);
            if (want != have) return ::testing::AssertionFailure() << "dot " << x << "," << y << " differs";
        }
    return ::testing::AssertionSuccess();
}
