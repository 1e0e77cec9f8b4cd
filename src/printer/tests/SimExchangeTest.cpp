// The command exchange against the printer simulator over a real pseudo-terminal, with every
// fault the simulator can inject.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "tools/qvPrinterSim/SettledSim.h"

namespace {

// The exchange is judged here on its own: the page start as the simulator answers it (0x04).
const AnswerRule kPageStartAnswer{0x04};

using qvsim::SimFault;
using Kind = SimFault::Kind;

// A plain printer object connected to a simulated K40 on COM61.
class SimExchange : public ::testing::Test {
protected:
    static constexpr int kCom = 61;

    void SetUp() override {
        platform::Clock::setTimeScale(0.25);
        m_map = std::filesystem::temp_directory_path() / ("qv-simexchange-" + std::to_string(getpid()));
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        ASSERT_TRUE(sim.start(kCom, m_map.string()));
        LastError::set(true, 0, "no error!");
        ASSERT_TRUE(p.connectPrinter("", kCom));
    }
    void TearDown() override {
        p.closePrinterConnect();
        sim.stop();
        unsetenv("QV_PORT_MAP");
        std::filesystem::remove(m_map);
        platform::Clock::setTimeScale(1.0);
    }
    // The page-start command (0x03, data 01), as the first-generation printer sends it.
    static std::vector<uint8_t> pageStart() {
        const uint16_t word = 0x0103;
        const uint8_t data = 0x01;
        std::vector<uint8_t> f;
        return cPrinter::buildPacket(f, &word, &data, 1);
    }

    qvsim::SettledSim sim{*qvsim::SimProfile::find("K40")};
    cPrinter p;

private:
    std::filesystem::path m_map;
};

struct FaultCase {
    const char* name;
    SimFault fault;
    int result;
    int code;             // of the record afterwards
    int replyCommand;     // reply[2], -1: not checked
    int replyStatus;      // reply[4], -1: not checked
};

SimFault fault(Kind kind, uint8_t status = 0, uint32_t delayMs = 0, std::vector<uint8_t> bytes = {}) {
    SimFault f;
    f.kind = kind;
    f.command = 0x03;
    f.status = status;
    f.delayMs = delayMs;
    f.bytes = std::move(bytes);
    return f;
}

}  // namespace

TEST_F(SimExchange, EveryInjectedFaultIsJudged) {
    // An old error frame waiting in the port is judged before the real answer.
    const std::vector<uint8_t> staleError = {0x55, 0x55, 0xDB, 0x01, 0x03, 0xD9, 0xAA, 0xAA};
    const FaultCase cases[] = {
        {"plain answer", SimFault{}, 0, 0, 0x04, 1},  // the first case injects nothing
        {"error frame, no paper", fault(Kind::Error, 2), 1, 2, 0xDB, 2},
        {"no-support frame", fault(Kind::NoSupport), 5, 0, 0x00, -1},
        {"refusal", fault(Kind::Refuse), 0, 0, 0x04, 0},
        {"silence", fault(Kind::Silence), 2, 0, -1, -1},
        {"late answer", fault(Kind::Late, 0, 120), 0, 0, 0x04, 1},
        {"answer split in two writes", fault(Kind::Split, 0, 120), 0, 0, 0x04, 1},
        {"stale page-start answer first", fault(Kind::Stale), 0, 0, -1, -1},
        {"stale error frame first", fault(Kind::Stale, 0, 0, staleError), 1, 3, 0xDB, 3},
    };
    bool first = true;
    for (const auto& c : cases) {
        if (!first) sim.inject(c.fault);
        first = false;
        LastError::set(true, 0, "no error!");
        unsigned char reply[512] = {};
        const int result = p.qvPrintSendCommand(pageStart(), reply, 128, 50, kPageStartAnswer);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(LastError::code(), c.code) << c.name;
        if (c.replyCommand >= 0) {
            EXPECT_EQ(reply[2], c.replyCommand) << c.name;
        }
        if (c.replyStatus >= 0) {
            EXPECT_EQ(reply[4], c.replyStatus) << c.name;
        }
        sim.clearFaults();
    }
    // The simulator saw exactly one page-start frame per case: the exchange never resends.
    EXPECT_EQ(sim.frames(0x03).size(), std::size(cases));
}
