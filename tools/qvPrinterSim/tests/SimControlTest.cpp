/*
 * Checks the text commands that steer a simulated printer, comparing the answer string of each
 * line exactly. The first test needs no running printer: it applies its lines and then reads the
 * profile back. The second starts one, sends it frames through its terminal and compares the
 * counts that the commands report.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/SimControl.h"
#include "tools/qvPrinterSim/tests/RawHost.h"

namespace qvsim {
namespace {

TEST(SimControl, LinesChangeTheStateOrSayWhyNot) {
    PrinterSim sim(*SimProfile::find("K6T"));
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"set capStatus 1", "ok"},
        {"set power 0x05", "ok"},
        {"set rfid 1", "ok"},
        {"set power 256", "error: value 0 to 255"},
        {"set power -1", "error: value 0 to 255"},
        {"set power 5x", "error: value 0 to 255"},
        {"set power", "error: set FIELD VALUE"},
        {"set model 1", "error: unknown field model"},
        {"fault silence:dc:2", "ok"},
        {"fault nonsense", "error: bad fault nonsense"},
        {"clear-faults", "ok"},
        {"frames dc", "ok 0"},
        {"frames 0xDC", "ok 0"},
        {"frames 100", "error: command a hex byte"},
        {"frames d-c", "error: command a hex byte"},
        {"frames", "error: frames COMMAND"},
        {"answered dc", "ok 0"},
        {"answered x", "error: command a hex byte"},
        {"answered", "error: answered COMMAND"},
        {"pages", "ok 0"},
        {"", "error: empty command"},
        {"open cover", "error: unknown command open"},
    };
    // The cases share one printer and run in order, so the refused power values 256, -1 and 5x
    // must leave the 5 set earlier by 0x05.
    for (const auto& c : cases) EXPECT_EQ(SimControl::apply(sim, c.line), c.answer) << c.line;
    SimProfile p;
    sim.updateProfile([&](SimProfile& q) { p = q; });
    EXPECT_EQ(p.capStatus, 1);
    EXPECT_EQ(p.power, 5);
    EXPECT_TRUE(p.rfid);
}

// Frames counts what came in of one command; answered, those whose answer went out (a frame the
// printer keeps silent on is not).
TEST(SimControl, FramesAndAnsweredCountOneCommand) {
    PrinterSim sim(*SimProfile::find("K6T"));
    ASSERT_TRUE(sim.start());
    // Silence on 0x40 makes the two counts differ: its frame is counted as received (1) but not as
    // answered (0).
    ASSERT_EQ(SimControl::apply(sim, "fault silence:40:1"), "ok");
    test::RawHost host(sim.slavePath());
    for (int i = 0; i < 2; ++i) host.write(SimFrame::build(0xDC, {0}));
    host.write(SimFrame::build(0x40, {8}));
    // Two 0xDC frames and one 0x40 make 3; the counts below are exact only once all have arrived.
    ASSERT_TRUE(sim.waitForFrames(3, 5000));
    EXPECT_EQ(SimControl::apply(sim, "frames dc"), "ok 2");
    EXPECT_EQ(SimControl::apply(sim, "frames 40"), "ok 1");
    EXPECT_EQ(SimControl::apply(sim, "frames c1"), "ok 0");
    // An answer may go out after its frame is counted, so this polls for up to about 5 s (500
    // times 10 ms).
    for (int i = 0; i < 500 && SimControl::apply(sim, "answered dc") != "ok 2"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(SimControl::apply(sim, "answered dc"), "ok 2");
    EXPECT_EQ(SimControl::apply(sim, "answered 40"), "ok 0");
    sim.stop();
}

}  // namespace
}  // namespace qvsim
