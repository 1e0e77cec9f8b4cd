#pragma once
// A third-generation printer object connected over a real pseudo-terminal to the simulated
// third-generation printer. Protocol waits run scaled down; the simulator's copy pacing shrinks
// with them.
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
#include "src/printer/cPrinterV3.h"
#include "tools/qvPrinterSim/PrinterSim.h"

class SimV3 : public ::testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;
    static constexpr int kCom = 44;
    static constexpr double kTimeScale = 0.25;

    void SetUp() override {
        platform::Clock::setTimeScale(kTimeScale);
        cPrinterV3::resetFamilyFlags();
        m_map = std::filesystem::temp_directory_path() / ("qv-gen3-" + std::to_string(getpid()));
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
        cPrinterV3::resetFamilyFlags();
    }

    // Starts a generation-3 simulator of the model (changed by `change`) and connects a fresh
    // printer object of class T.
    template <class T = cPrinterV3>
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}, const std::string& model = "K40") {
        if (p) p->closePrinterConnect();
        p.reset();
        if (sim) sim->stop();
        auto profile = *qvsim::SimProfile::find(model);
        profile.protocol = 3;
        if (change) change(profile);
        sim = std::make_unique<qvsim::PrinterSim>(profile);
        ASSERT_TRUE(sim->start(kCom, m_map.string()));
        p = std::make_unique<T>();
        resetRecord();
        ASSERT_TRUE(p->connectPrinter("", kCom));
        resetRecord();
        sim->clearRecords();
    }
    static void resetRecord() { LastError::set(true, 0, "no error!"); }
    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    size_t sent(uint8_t command) const { return sim->frames(command).size(); }
    bool consoleHas(const std::string& line) {
        std::lock_guard<std::mutex> lk(m_consoleLock);
        for (const auto& l : m_console)
            if (l == line + "\n") return true;
        return false;
    }
    static unsigned char* copyOf(const Bytes& b) {
        auto* d = static_cast<unsigned char*>(std::malloc(b.size()));
        std::memcpy(d, b.data(), b.size());
        return d;
    }
    // startPage, drawImage and commitJob as the SDK's commitJob export calls them.
    int printPage(const Bytes& page, int rows, int width, int pageNumber, int copies) {
        resetRecord();
        EXPECT_TRUE(p->startPage());
        EXPECT_TRUE(p->drawImage(copyOf(page), rows, width));
        resetRecord();
        return p->commitJob(pageNumber, copies, "");
    }
    void takeLists(std::vector<int>& pages, std::vector<int>& copies) {
        std::vector<double> lengths;
        std::vector<std::string> epc;
        p->takeCompletedPages(pages, copies, lengths, epc);
    }

    std::unique_ptr<qvsim::PrinterSim> sim;
    std::unique_ptr<cPrinterV3> p;

private:
    std::filesystem::path m_map;
    platform::Console::Sink m_previousSink;
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
};

// A page with blank runs, runs of identical rows across block ends and rows that all differ.
inline std::vector<uint8_t> makeV3Page(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    std::vector<uint8_t> page(static_cast<size_t>(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = page.data() + static_cast<size_t>(r) * stride;
        if (r < 10 || (r >= 230 && r < 260)) continue;
        for (int b = 0; b < stride; ++b)
            row[b] = r < 210 ? static_cast<uint8_t>(0x5A ^ b) : static_cast<uint8_t>(r * 7 + b * 13);
        if (widthDots % 8) row[stride - 1] &= static_cast<uint8_t>(0xFF << (8 - widthDots % 8));
    }
    return page;
}
