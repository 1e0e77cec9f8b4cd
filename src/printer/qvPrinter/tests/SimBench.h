#pragma once
// A CqvPrinter connected over a real pseudo-terminal to the simulated first-generation printer.
// Protocol waits are scaled down so that retries, stop polls and firmware reads stay short; the
// port time-outs shrink with them, so the scale leaves a pseudo-terminal round trip under load
// (ASan, parallel tests) well inside the shortest read.
#include <functional>

#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/tests/SimPtyBench.h"

// Reaches the update flags a cancel from another thread would set.
template <class Printer>
class TestPrinterOf : public Printer {
public:
    void setCancelFlag() { this->m_cancelUpdate = true; }
    bool isPortOpen() const { return this->hasOpenPort(); }
    // Lowers the family's process-wide job flags, so that a job a test left started does not
    // reach into the next test of the same program.
    // (Classes with other flags keep their own resets.)
    static void resetFamilyFlags() {
        TestPrinterOf probe;
        if constexpr (requires { probe.flags(); }) {
            gen1::JobFlags& f = probe.flags();
            f.stopRequested = false;
            f.printing = false;
            f.jobStarted = false;
        }
    }
};
using TestCqvPrinter = TestPrinterOf<CqvPrinter>;

// The bench for one first-generation class and the simulator model it talks to.
template <class Printer>
class SimBenchOf : public SimPtyBench<TestPrinterOf<Printer>> {
public:
    const char* m_model = "K6T";

    static constexpr int kCom = 43;

    static constexpr double kTimeScale = 0.25;

    SimBenchOf()
        : SimPtyBench<TestPrinterOf<Printer>>(kCom, kTimeScale, "qv-firstgen-", &TestPrinterOf<Printer>::resetFamilyFlags) {}

    // Starts the simulator as m_model (changed by `change`) and connects a fresh printer object.
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        this->startSim(*qvsim::SimProfile::find(m_model), change);
    }
};

using SimBench = SimBenchOf<CqvPrinter>;
