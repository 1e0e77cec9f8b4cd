#pragma once
// A second-generation printer object connected over a real pseudo-terminal to the simulator's
// generation-2 profile. Protocol waits are scaled down; the port time-outs shrink with them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "tools/qvPrinterSim/PrinterSim.h"

// Reaches the protected pieces a test sets up or looks at.
class TestK6tV2 : public cK6tV2 {
public:
    bool isPortOpen() const { return hasOpenPort(); }
    void setCancelFlag() { m_cancelUpdate = true; }
    void setUpdating(bool on) { m_updating = on; }
};

// The bench for a printer class P (a test class of a second-generation model).
template <class P>
class V2BenchFor : public ::testing::Test {
protected:
    static constexpr int kCom = 52;
    static constexpr double kTimeScale = 0.1;

    void SetUp() override {
        platform::Clock::setTimeScale(kTimeScale);
        cPrinterV2::resetPrintFlags();
        m_map = std::filesystem::temp_directory_path() / ("qv-gen2-" + std::to_string(getpid()));
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        m_previousSink = platform::Console::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lk(m_consoleLock);
            m_console.push_back(line);
        });
    }
    void TearDown() override {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        platform::Console::setSink(m_previousSink);
        unsetenv("QV_PORT_MAP");
        std::filesystem::remove(m_map);
        cPrinterV2::resetPrintFlags();
        platform::Clock::setTimeScale(1.0);
    }

    static qvsim::SimProfile profile(const char* model = "K6T") {
        auto prof = *qvsim::SimProfile::find(model);
        prof.protocol = 2;
        return prof;
    }
    // Starts the simulator (generation 2, `model`, changed by `change`) and connects a printer.
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}, const char* model = "K6T") {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        auto prof = profile(model);
        if (change) change(prof);
        sim = std::make_unique<qvsim::PrinterSim>(prof);
        ASSERT_TRUE(sim->start(kCom, m_map.string()));
        p = std::make_unique<P>();
        resetRecord();
        ASSERT_TRUE(p->connectPrinter("", kCom));
        resetRecord();
        sim->clearRecords();
    }
    // A second printer object of another class on the same simulator (after p is closed).
    template <class T>
    std::unique_ptr<T> connectAs() {
        p->closePrinterConnect();
        auto q = std::make_unique<T>();
        resetRecord();
        EXPECT_TRUE(q->connectPrinter("", kCom));
        resetRecord();
        sim->clearRecords();
        return q;
    }
    static void resetRecord() { LastError::set(true, 0, "no error!"); }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    size_t sent(uint8_t command) const { return sim->frames(command).size(); }
    // Waits until the simulator has taken in every frame the host wrote.
    void settle() const {
        size_t seen = sim->frames().size();
        for (int quiet = 0, i = 0; quiet < 20 && i < 2000; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const size_t now = sim->frames().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }
    bool consoleHas(const std::string& line) {
        std::lock_guard<std::mutex> lk(m_consoleLock);
        for (const auto& l : m_console)
            if (l == line + "\n") return true;
        return false;
    }
    void inject(const char* fault) {
        auto f = qvsim::SimFault::parse(fault);
        ASSERT_TRUE(f) << fault;
        sim->inject(*f);
    }

    std::unique_ptr<qvsim::PrinterSim> sim;
    std::unique_ptr<P> p;

private:
    std::filesystem::path m_map;
    platform::Console::Sink m_previousSink;
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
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

inline unsigned char* mallocCopy(const qvsim::Bytes& b) {
    auto* d = static_cast<unsigned char*>(std::malloc(b.empty() ? 1 : b.size()));
    if (!b.empty()) std::memcpy(d, b.data(), b.size());
    return d;
}
