#pragma once
// A printer that falls silent at a block end while another thread's commit waits there for its
// word: what a status query and then a stop from this thread get, and how long each takes. The
// same for every generation: the commit, the query and the stop are the printer's own calls.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "src/control/LastError.h"
#include "src/printer/tests/SimPtyBench.h"
#include "tools/qvPrinterSim/SettledSim.h"

struct SilentBlockEnd {
    bool statusAnswered = false;
    long statusMs = -1;
    bool stopped = false;
    long stopMs = -1;
    int printed = -1;
    // Print ends (0xF3) the host sent, each once: one asked again while the printer's answer was
    // late (SimFrame::askedAgain) is the same print end.
    size_t printEnds = 0;
};

// A page of `rows` rows that all differ, so that a bitmap row ends every 200-row block.
inline std::vector<uint8_t> differentRowsPage(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    std::vector<uint8_t> page(static_cast<size_t>(rows) * stride);
    for (int r = 0; r < rows; ++r)
        for (int b = 0; b < stride; ++b) page[static_cast<size_t>(r) * stride + b] = static_cast<uint8_t>(r * 7 + b * 13 + 1);
    return page;
}

// Makes the simulated printer silent at every block end (no word on the rows that end a block,
// no answer to the pause question), runs commit on a worker thread, and once the rows have
// stopped coming asks status and then stop here, as a request thread would.
inline SilentBlockEnd silentBlockEnd(qvsim::SettledSim& sim, const std::function<int()>& commit,
                                     const std::function<bool()>& status, const std::function<bool()>& stop) {
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point t) {
        return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
    };
    for (const char* fault : {"silence:84:1000000", "silence:85:1000000", "silence:86:1000000"})
        sim.inject(*qvsim::SimFault::parse(fault));
    SilentBlockEnd r;
    std::atomic<int> printed{-1};
    std::thread worker([&] { printed = commit(); });
    // The worker waits at a block end once no row frame has come for a while.
    const auto rowFrames = [&sim] { return sim.now().frames(0x84).size() + sim.now().frames(0x85).size(); };
    size_t seen = 0;
    for (int quiet = 0, i = 0; (seen == 0 || quiet < 300) && i < 20000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const size_t now = rowFrames();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    LastError::set(true, 0, "no error!");  // as every export does first
    auto t = Clock::now();
    r.statusAnswered = status();
    r.statusMs = msSince(t);
    LastError::set(true, 0, "no error!");
    t = Clock::now();
    r.stopped = stop();
    r.stopMs = msSince(t);
    worker.join();
    r.printed = printed.load();
    for (const qvsim::SimFrame& f : sim.frames(0xF3)) r.printEnds += f.askedAgain ? 0 : 1;
    sim.clearFaults();
    return r;
}

// What every generation must give, for a printer object of a started job and a page tall enough
// for a block end (drawn here, on the calling thread, as the SDK does before its commit): the
// query answered within a poll interval of the printer (500 ms), the stop done within about a
// second with the print end on the wire, no copy counted, and the job over (the next page is
// refused).
template <class P>
void expectStopAtSilentBlockEnd(qvsim::SettledSim& sim, P& printer, const std::vector<uint8_t>& page, int rows,
                                int width) {
    ASSERT_TRUE(printer.startPage());
    ASSERT_TRUE(printer.drawImage(mallocCopy(page), rows, width));
    LastError::set(true, 0, "no error!");
    const SilentBlockEnd r = silentBlockEnd(
        sim, [&] { return printer.commitJob(1, 1, ""); },
        [&] {
            std::string json;
            return printer.getPrinterHighLevelInfo(&json);
        },
        [&] { return printer.stopPrint(); });
    EXPECT_TRUE(r.statusAnswered);
    EXPECT_LT(r.statusMs, 500);
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.stopMs, 1200);
    EXPECT_EQ(r.printed, 0);
    EXPECT_EQ(r.printEnds, 1u);
    LastError::set(true, 0, "no error!");
    EXPECT_EQ(printer.commitJob(2, 1, ""), 0);
    EXPECT_EQ(LastError::code(), 22);
    EXPECT_EQ(LastError::text(), "first startJob!");
}
