// The third-generation family of the simulated printer over a pseudo-terminal: its hardware
// information, page status and copy counting, status layouts, settings answers and faults.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/Clock.h"
#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/tests/RawHost.h"

namespace qvsim::test {
namespace {

// Requests, spelled out (command, length, data, XOR check, tail).
const Bytes kPageStatus = hex("55 55 A3 01 01 A3 AA AA");
const Bytes kHardwareInfo = hex("55 55 A5 01 01 A5 AA AA");
const Bytes kGen3Status = hex("55 55 DC 01 01 DC AA AA");

class Gen3Sim : public ::testing::Test {
protected:
    void startAs(const std::string& model, const std::function<void(SimProfile&)>& change = {}) {
        auto p = SimProfile::find(model);
        ASSERT_TRUE(p);
        p->protocol = 3;
        if (change) change(*p);
        m_sim = std::make_unique<PrinterSim>(*p);
        ASSERT_TRUE(m_sim->start());
        m_host = std::make_unique<RawHost>(m_sim->slavePath());
    }
    void SetUp() override {
        platform::Clock::setTimeScale(0.1);
        startAs("K40");
    }
    void TearDown() override { platform::Clock::setTimeScale(1.0); }
    // The page status until its copy counter reads `copies` (false after `ms`).
    bool waitForCounter(int copies, int ms = 3000) {
        for (int i = 0; i < ms / 10; ++i) {
            const Bytes a = m_host->exchange(kPageStatus, 15);
            if (a.size() == 15 && (a[4] << 8 | a[5]) == copies) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<PrinterSim> m_sim;
    std::unique_ptr<RawHost> m_host;
};

}  // namespace

TEST_F(Gen3Sim, HardwareInformationAndPageStatus) {
    EXPECT_EQ(m_host->exchange(kHardwareInfo, 13), hex("55 55 A6 06 01 05 03 E8 00 40 0F AA AA"));
    EXPECT_EQ(m_host->exchange(kPageStatus, 15), hex("55 55 A4 08 00 00 00 00 01 00 00 00 AD AA AA"));
    EXPECT_EQ(m_sim->frames().size(), 2u);
}

// After the page end the printer prints the page's copies and counts them; a print start sets
// the count to 0 again.
TEST_F(Gen3Sim, CopiesAreCounted) {
    m_host->exchange(hex("55 55 01 02 00 01 02 AA AA"), 8);              // print start, 1 page
    m_host->exchange(hex("55 55 03 01 01 03 AA AA"), 8);                 // page start
    m_host->exchange(hex("55 55 13 06 00 02 00 08 00 02 1D AA AA"), 8);  // 2 rows of 8 dots, 2 copies
    m_host->write(hex("55 55 85 07 00 00 01 00 00 01 80 02 AA AA"));     // row 0 (one dot)
    // Row 1 ends the page: the printer answers it.
    EXPECT_EQ(m_host->exchange(hex("55 55 85 07 00 01 01 00 00 01 80 03 AA AA"), 9),
              hex("55 55 D3 03 00 01 01 D0 AA AA"));
    m_host->exchange(hex("55 55 E3 01 01 E3 AA AA"), 8);  // page end
    ASSERT_TRUE(waitForCounter(2));
    EXPECT_EQ(m_host->exchange(kPageStatus, 15), hex("55 55 A4 08 00 02 00 00 01 00 00 00 AF AA AA"));
    const auto pages = m_sim->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].copies, 2);
    EXPECT_EQ(pages[0].data, hex("80 80"));
    const auto problems = m_sim->problems();
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(m_host->exchange(hex("55 55 01 02 00 01 02 AA AA"), 8), hex("55 55 02 01 01 02 AA AA"));
    EXPECT_EQ(m_host->exchange(kPageStatus, 15), hex("55 55 A4 08 00 00 00 00 01 00 00 00 AD AA AA"));
}

// K40 and K805 report cover, power, paper and RFID at data bytes 9 to 12 (the K40 family's
// layout); K6T and V9 cover and power at 8 and 9.
TEST_F(Gen3Sim, StatusLayouts) {
    auto set = [](SimProfile& p) {
        p.capStatus = 1;
        p.power = 0x50;
        p.paperStatus = 1;
        p.rfidStatus = 2;
    };
    startAs("K40", set);
    EXPECT_EQ(m_host->exchange(kGen3Status, 23),
              hex("55 55 DD 10 00 00 00 00 00 00 00 00 00 01 50 01 02 00 00 00 9F AA AA"));
    startAs("K6T", set);
    EXPECT_EQ(m_host->exchange(kGen3Status, 20), hex("55 55 DD 0D 00 00 00 00 00 00 00 00 01 50 00 00 00 81 AA AA"));
}

TEST_F(Gen3Sim, SettingsAnswersAndSerialNumber) {
    struct Case {
        const char* request;
        const char* answer;
    } const cases[] = {
        {"55 55 22 01 03 20 AA AA", "55 55 32 01 01 32 AA AA"},  // speed 3
        {"55 55 22 01 09 2A AA AA", "55 55 32 01 00 33 AA AA"},  // speed 9: refused
        {"55 55 8E 01 00 8F AA AA", "55 55 8F 01 01 8F AA AA"},  // paper 0
        {"55 55 21 01 FB DB AA AA", "55 55 31 01 01 31 AA AA"},  // density -5
        {"55 55 40 01 01 40 AA AA", "55 55 41 01 FB BB AA AA"},  // the density kept
        {"55 55 40 01 0B 4A AA AA", "55 55 4B 05 12 34 56 78 9A DC AA AA"},  // five serial bytes
    };
    for (const auto& c : cases) {
        const Bytes want = hex(c.answer);
        EXPECT_EQ(m_host->exchange(hex(c.request), want.size()), want) << c.request;
    }
}

TEST_F(Gen3Sim, PageStatusFaults) {
    struct Case {
        const char* fault;
        const char* answer;
    } const cases[] = {
        {"statuslength:6", "55 55 A4 06 00 00 00 00 01 00 A3 AA AA"},
        {"pagestatus:2", "55 55 A4 08 00 00 00 00 01 00 02 00 AF AA AA"},
        {"notready:1", "55 55 A4 08 00 00 00 00 00 00 00 00 AC AA AA"},
    };
    for (const auto& c : cases) {
        m_sim->inject(*SimFault::parse(c.fault));
        const Bytes want = hex(c.answer);
        EXPECT_EQ(m_host->exchange(kPageStatus, want.size()), want) << c.fault;
        // Used up: the next answer is the normal one.
        EXPECT_EQ(m_host->exchange(kPageStatus, 15), hex("55 55 A4 08 00 00 00 00 01 00 00 00 AD AA AA"));
    }
}

}  // namespace qvsim::test

namespace qvsim::test {

// A status query between two row frames is answered, and the page stays whole.
TEST_F(Gen3Sim, QueryBetweenRows) {
    m_host->exchange(hex("55 55 01 02 00 01 02 AA AA"), 8);
    m_host->exchange(hex("55 55 03 01 01 03 AA AA"), 8);
    m_host->exchange(hex("55 55 13 06 00 02 00 08 00 01 1E AA AA"), 8);  // 2 rows, 1 copy
    m_host->write(hex("55 55 85 07 00 00 01 00 00 01 80 02 AA AA"));
    EXPECT_EQ(m_host->exchange(kGen3Status, 23).size(), 23u);
    EXPECT_EQ(m_host->exchange(hex("55 55 85 07 00 01 01 00 00 01 80 03 AA AA"), 9),
              hex("55 55 D3 03 00 01 01 D0 AA AA"));
    m_host->exchange(hex("55 55 E3 01 01 E3 AA AA"), 8);
    const auto pages = m_sim->pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].data, hex("80 80"));
    EXPECT_TRUE(m_sim->problems().empty());
}

}  // namespace qvsim::test
