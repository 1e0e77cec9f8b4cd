#pragma once
// The second-generation R7 over a pseudo-terminal to the simulator's R7 profile at protocol 2.
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "src/printer/V2/R7Printer/cR7V2.h"
#include "src/printer/V2/tests/V2Bench.h"

// Reaches the members a test looks at or sets up.
class TestR7V2 : public cR7V2 {
public:
    int pictureCount() const { return m_pictureCount; }
    int remainCount() const { return m_remainCount; }
    int jobState() const { return m_jobState.load(); }
    void setUpdating(bool on) { m_updating = on; }
    void dropPort() { dropSerial(); }
    // A stop of this generation being written (by this or another printer object).
    static void raiseStop() { s_stopRequested.exchange(true); }
    static bool printing() { return s_printing.load(); }
};

class R7V2Bench : public V2BenchFor<TestR7V2> {
protected:
    void startR7(const std::function<void(qvsim::SimProfile&)>& change = {}, const char* model = "R7T") {
        start(
            [&](qvsim::SimProfile& s) {
                // A copy every 100 ms (after the time scale): far more than the host's page-counter
                // polls, which count one copy for each new number they see.
                s.copyIntervalMs = 1000;
                if (change) change(s);
            },
            model);
    }
    // One page: startPage, drawImage and commitJob.
    int printPage(const qvsim::Bytes& page, int rows, int width, int number, int copies) {
        EXPECT_TRUE(p->startPage());
        EXPECT_TRUE(p->drawImage(mallocCopy(page), rows, width));
        resetRecord();  // as the library's export does
        return p->commitJob(number, copies, "");
    }
    struct Done {
        std::vector<int> pages, copies;
        std::vector<double> lengths;
    };
    Done completed() {
        Done d;
        std::vector<std::string> epc;
        p->takeCompletedPages(d.pages, d.copies, d.lengths, epc);
        return d;
    }
    // Waits (bounded) until the simulator has taken in count frames of command.
    bool waitForFrame(uint8_t command, size_t count = 1, int timeoutMs = 10000) const {
        for (int i = 0; i < timeoutMs; ++i) {
            if (sim->frames(command).size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// A page of `rows` rows, `width` dots wide, blank but for the rows [from, to), each row of its
// own pattern.
inline qvsim::Bytes makeR7Page(int rows, int width, int from, int to) {
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    qvsim::Bytes page(static_cast<size_t>(rows) * stride, 0);
    for (int r = from; r < to; ++r)
        for (size_t b = 0; b < stride; ++b) page[r * stride + b] = static_cast<uint8_t>(r * 31 + b * 7 + 1);
    return page;
}
