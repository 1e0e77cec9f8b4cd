#pragma once
// A second-generation printer object connected over a real pseudo-terminal to the simulator's
// generation-2 profile. Protocol waits are scaled down; the port time-outs shrink with them.
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/tests/SimPtyBench.h"

// Reaches the protected pieces a test sets up or looks at.
class TestK6tV2 : public cK6tV2 {
public:
    bool isPortOpen() const { return hasOpenPort(); }
    void setCancelFlag() { m_cancelUpdate = true; }
    void setUpdating(bool on) { m_updating = on; }
};

// The bench for a printer class P (a test class of a second-generation model).
template <class P>
class V2BenchFor : public SimPtyBench<P> {
protected:
    static constexpr int kCom = 52;
    static constexpr double kTimeScale = 0.1;

    V2BenchFor() : SimPtyBench<P>(kCom, kTimeScale, "qv-gen2-", &cPrinterV2::resetPrintFlags) {}

    static qvsim::SimProfile profile(const char* model = "K6T") {
        auto prof = *qvsim::SimProfile::find(model);
        prof.protocol = 2;
        return prof;
    }
    // Starts the simulator (generation 2, `model`, changed by `change`) and connects a printer.
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}, const char* model = "K6T") {
        this->startSim(profile(model), change);
    }
    // A second printer object of another class on the same simulator (after p is closed).
    template <class T>
    std::unique_ptr<T> connectAs() {
        this->p->closePrinterConnect();
        auto q = std::make_unique<T>();
        this->resetRecord();
        EXPECT_TRUE(q->connectPrinter("", kCom));
        this->resetRecord();
        this->sim->clearRecords();
        return q;
    }
    void inject(const char* fault) {
        auto f = qvsim::SimFault::parse(fault);
        ASSERT_TRUE(f) << fault;
        this->sim->inject(*f);
    }
    // A document the printer object wrote (null for a text that is none).
    static Json::Value parse(const std::string& text) {
        Json::Value v;
        Json::Reader().parse(text, v);
        return v;
    }
};

class V2Bench : public V2BenchFor<TestK6tV2> {};

// A page with a blank top, a run of identical rows across the 200-row mark, rows that all
// differ, and a blank run across the 400-row mark (for pages that tall).
inline qvsim::Bytes makeV2Page(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    qvsim::Bytes page(static_cast<size_t>(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = page.data() + static_cast<size_t>(r) * stride;
        if (r < 10 || (r >= 300 && r < 450)) continue;
        for (int b = 0; b < stride; ++b)
            row[b] = r < 260 ? static_cast<uint8_t>(0xA5 ^ b) : static_cast<uint8_t>(r * 7 + b * 13);
        if (widthDots % 8) row[stride - 1] &= static_cast<uint8_t>(0xFF << (8 - widthDots % 8));
    }
    return page;
}
