#pragma once
// The second-generation K52 class against the simulated family on protocol 2 (K52U unless a test
// says otherwise), over a real pseudo-terminal.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/qvPrinter/tests/SimBench.h"

using qvsim::Bytes;

// Reaches what a test sets up or looks at.
class K52V2Probe : public cK52V2 {
public:
    void setJobState(int state) { m_jobState.exchange(state); }
    int headMode() const { return m_headMode; }
};

class K52V2Bench : public SimBenchOf<K52V2Probe> {
protected:
    K52V2Bench() { m_model = "K52U"; }

    void SetUp() override {
        SimBenchOf<K52V2Probe>::SetUp();
        // The page-number wait (30 s) and the stop's wait (7 s) shortened, as far as the polls
        // keep the protocol's proportions: a poll is a 50 ms pace and a 50 ms read, and the read,
        // a port wait, is never shorter than the port waits' floor. At a smaller scale the polls
        // would grow slow beside the printer's copies and the stop's wait.
        platform::Clock::setTimeScale(platform::Clock::kPortWaitFloorMs / 50.0);
        cPrinterV2::resetPrintFlags();
    }
    void TearDown() override {
        SimBenchOf<K52V2Probe>::TearDown();
        cPrinterV2::resetPrintFlags();
    }

    // Starts the simulated `model` on protocol 2 and a printer object that knows its type code,
    // as the factory builds it.
    void begin(const char* model = "K52U", const std::function<void(qvsim::SimProfile&)>& change = {}) {
        m_model = model;
        start([&](qvsim::SimProfile& s) {
            s.protocol = 2;
            s.copyIntervalMs = 400;
            if (change) change(s);
        });
        int code = 0;
        ASSERT_TRUE(p->getPrinterType(&code));
        resetRecord();
        sim->clearRecords();
    }

    // The next `times` requests of `command` get `answer` (a whole frame) in place of their own.
    void answerWith(uint8_t command, int times, uint8_t answerCode, const Bytes& data) {
        qvsim::SimFault f;
        f.kind = qvsim::SimFault::Kind::Replace;
        f.command = command;
        f.times = times;
        f.bytes = qvsim::SimFrame::build(answerCode, data);
        sim->inject(f);
    }
    void inject(const char* fault) {
        const auto f = qvsim::SimFault::parse(fault);
        ASSERT_TRUE(f) << fault;
        sim->inject(*f);
    }
    std::vector<uint8_t> commandsSent() const {
        std::vector<uint8_t> c;
        for (const auto& f : sim->frames()) c.push_back(f.command);
        return c;
    }
};

// A page of `rows` rows `width` dots wide whose rows all differ (a diagonal and the row number).
inline Bytes distinctRows(int rows, int width) {
    const size_t stride = (size_t(width) + 7) / 8;
    Bytes page(size_t(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        page[size_t(r) * stride + (r / 8) % stride] |= uint8_t(0x80 >> (r % 8));
        page[size_t(r) * stride + stride - 1] ^= uint8_t(r & 0xFE);
    }
    return page;
}

inline unsigned char* copyOf(const Bytes& b) {
    auto* p = static_cast<unsigned char*>(std::malloc(b.empty() ? 1 : b.size()));
    if (!b.empty()) std::memcpy(p, b.data(), b.size());
    return p;
}
