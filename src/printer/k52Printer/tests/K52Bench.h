#pragma once
// The K52 class against the simulated K52 family (K52U unless a test says otherwise).
#include <string>

#include "src/printer/k52Printer/Ck52Printer.h"
#include "src/printer/qvPrinter/tests/SimBench.h"

using qvsim::Bytes;

class K52Bench : public SimBenchOf<Ck52Printer> {
protected:
    K52Bench() { m_model = "K52U"; }

    // The next `times` requests of `command` get `answer` (a whole frame) in place of their own.
    void answerWith(uint8_t command, int times, uint8_t answerCode, const Bytes& data) {
        qvsim::SimFault f;
        f.kind = qvsim::SimFault::Kind::Replace;
        f.command = command;
        f.times = times;
        f.bytes = qvsim::SimFrame::build(answerCode, data);
        sim->inject(f);
    }
    void inject(const char* fault) { sim->inject(*qvsim::SimFault::parse(fault)); }
    // Data bytes of the last frame of this command the simulator received (empty: none).
    Bytes lastData(uint8_t command) const {
        const auto f = sim->frames(command);
        return f.empty() ? Bytes{} : f.back().data;
    }
};
