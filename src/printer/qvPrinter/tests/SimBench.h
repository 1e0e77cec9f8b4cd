#pragma once
// A CqvPrinter connected over a real pseudo-terminal to the simulated first-generation printer.
// Protocol waits are scaled down so that retries, stop polls and firmware reads stay short; the
// port time-outs shrink with them, so the scale leaves a pseudo-terminal round trip under load
// (ASan, parallel tests) well inside the shortest read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "tools/qvPrinterSim/PrinterSim.h"

// Reaches the update flags a cancel from another thread would set.
template <class Printer>
class TestPrinterOf : public Printer {
public:
    void setCancelFlag() { this->m_cancelUpdate = true; }
    bool isPortOpen() const { return this->hasOpenPort(); }
};
using TestCqvPrinter = TestPrinterOf<CqvPrinter>;

// The bench for one first-generation class and the simulator model it talks to.
template <class Printer>
class SimBenchOf : public ::testing::Test {
public:
    const char* m_model = "K6T";

    static constexpr int kCom = 43;

    static constexpr double kTimeScale = 0.25;

    void SetUp() override {
        platform::Clock::setTimeScale(kTimeScale);
        m_map = std::filesystem::temp_directory_path() / ("qv-firstgen-" + std::to_string(getpid()));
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
        platform::Clock::setTimeScale(1.0);
    }

    // Starts the simulator as m_model (changed by `change`) and connects a fresh printer object.
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        auto profile = *qvsim::SimProfile::find(m_model);
        if (change) change(profile);
        sim = std::make_unique<qvsim::PrinterSim>(profile);
        ASSERT_TRUE(sim->start(kCom, m_map.string()));
        p = std::make_unique<TestPrinterOf<Printer>>();
        resetRecord();
        ASSERT_TRUE(p->connectPrinter("", kCom));
        resetRecord();
        sim->clearRecords();
    }
    // What every exported function does first.
    static void resetRecord() { LastError::set(true, 0, "no error!"); }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    size_t sent(uint8_t command) const { return sim->frames(command).size(); }
    // Waits until the simulator has taken in every frame the host wrote (no new frame for a
    // while): a call that ends without waiting for an answer may return before that.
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

    std::unique_ptr<qvsim::PrinterSim> sim;
    std::unique_ptr<TestPrinterOf<Printer>> p;

private:
    std::filesystem::path m_map;
    platform::Console::Sink m_previousSink;
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
};

using SimBench = SimBenchOf<CqvPrinter>;
