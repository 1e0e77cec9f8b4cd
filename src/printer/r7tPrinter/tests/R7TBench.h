#pragma once
// The R7T class against the simulated R7T (type 4, sub-type 1), whose copy reports are paced
// through the clock seam.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "src/printer/qvPrinter/tests/SimBench.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"

using qvsim::Bytes;

class R7TBench : public SimBenchOf<CR7TPrinter> {
public:
    R7TBench() { m_model = "R7T"; }
    void startR7T(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        start([&](qvsim::SimProfile& s) {
            s.reportPaceMs = 40;
            if (change) change(s);
        });
    }
    struct Done {
        std::vector<int> pages, copies;
        std::vector<double> lengths;
    };
    Done done() {
        Done d;
        std::vector<std::string> epc;
        p->takeCompletedPages(d.pages, d.copies, d.lengths, epc);
        return d;
    }
    // The data of every frame of one command, in order.
    std::vector<Bytes> dataOf(uint8_t command) const {
        std::vector<Bytes> out;
        for (const auto& f : sim->frames(command)) out.push_back(f.data);
        return out;
    }
    // Waits (generously) until the simulator has written `count` copy reports.
    bool waitForReports(size_t count) const {
        for (int i = 0; i < 20000; ++i) {
            size_t n = 0;
            for (const auto& a : sim->answers())
                for (size_t k = 0; k + 2 < a.size(); ++k)
                    if (a[k] == 0x55 && a[k + 1] == 0x55 && a[k + 2] == 0xE0) ++n;
            if (n >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// A page of rows x width dots with a printed band in rows [top, rows - bottom).
inline Bytes bandPage(int rows, int width, int top, int bottom) {
    const size_t stride = static_cast<size_t>((width + 7) / 8);
    Bytes b(static_cast<size_t>(rows) * stride, 0);
    for (int y = top; y < rows - bottom; ++y)
        for (int x = (y % 5); x < width; x += 5) b[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return b;
}
