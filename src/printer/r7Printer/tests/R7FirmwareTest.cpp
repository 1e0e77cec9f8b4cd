// The R7's firmware (0xF5) and front-panel (0xF7) updates against the simulated R7: blocks and
// progress, the start command and its version bytes, the caches, the cancel.
#include <chrono>
#include <thread>

#include "src/printer/qvPrinter/tests/FirmwareBench.h"
#include "src/printer/r7Printer/tests/R7Bench.h"

namespace {

using R7Firmware = R7BenchOf<FirmwareBenchOf<Cr7Printer>>;

// Both programs through one call each.
struct Program {
    const char* name;
    uint8_t command;
    std::function<bool(Cr7Printer&, const std::string& file, const std::string& version, const std::string& crc)> update;
    std::function<bool(Cr7Printer&)> cancel;
};
const Program kPrograms[] = {
    {"firmware", 0xF5,
     [](Cr7Printer& p, const std::string& f, const std::string& v, const std::string& c) {
         return p.updateFirmware(f, v, c, "", 0);
     },
     [](Cr7Printer& p) { return p.cancleUpdateFirmware(); }},
    {"front panel", 0xF7,
     [](Cr7Printer& p, const std::string& f, const std::string& v, const std::string& c) {
         return p.updateFrontpanel(f, v, c);
     },
     [](Cr7Printer& p) { return p.cancelFrontpanelUpdate(); }},
};

}  // namespace

// 600 bytes: blocks of 255, 255 and 90 bytes, progress 42, 85 and 100 (0 was stored already);
// the start command of each program carries 01 23 for "1.23".
TEST_F(R7Firmware, BlocksProgressAndStartCommand) {
    for (const auto& prog : kPrograms) {
        SCOPED_TRACE(prog.name);
        startR7();
        std::string crc;
        const std::string file = makeFile(600, &crc);
        resetRecord();
        ASSERT_TRUE(prog.update(*p, file, "1.23", crc));
        expectRecord(true, 0, "no error!");
        ASSERT_TRUE(updateFinished());
        EXPECT_EQ(sim->update().image(), m_data);
        EXPECT_EQ(sim->update().program(), prog.command);
        std::vector<size_t> sizes;
        for (const auto& f : sim->frames(0x9B)) sizes.push_back(f.data.size() - 2);
        EXPECT_EQ(sizes, (std::vector<size_t>{255, 255, 90}));
        EXPECT_EQ(progress(), (std::vector<int>{42, 85, 100}));
        ASSERT_EQ(sim->frames(prog.command).size(), 1u);
        EXPECT_EQ(sim->frames(prog.command)[0].data, (Bytes{0x01, 0x23}));
        EXPECT_EQ(sent(prog.command == 0xF5 ? 0xF7 : 0xF5), 0u);
    }
}

// The start command: a version it cannot carry is refused before anything is sent; a silent
// printer is asked once (6); a refusal is code 2.
TEST_F(R7Firmware, StartCommandFailures) {
    std::string crc;
    const std::string file = makeFile(300, &crc);
    struct Case {
        const char* what;
        const char* version;
        const char* fault;
        size_t sent;
        int code;
        const char* text;
    } const cases[] = {
        {"no point", "123", nullptr, 0, 2, "Error software version format!"},
        {"two points", "1.2.3", nullptr, 0, 2, "Error software version format!"},
        {"not hex", "1.2g", nullptr, 0, 2, "Error software version format!"},
        {"silent", "1.23", "silence:f7:5", 1, 6, "qvSetUpdateFirmware timeout!"},
        {"refused", "1.23", "refuse:f7:1", 1, 2, "qvSetUpdateFirmware refuse!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startR7();
        if (c.fault) sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_FALSE(p->updateFrontpanel(file, c.version, crc));
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sent(0xF7), c.sent);
        EXPECT_EQ(sent(0x9B), 0u);
    }
    startR7();
    resetRecord();
    EXPECT_FALSE(p->updateFrontpanel(file, "1.23", "00000000"));
    expectRecord(false, 4, "crc checkout error!");
    EXPECT_EQ(sent(0xF7), 0u);
    // The firmware checks the versions and the type first.
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "2.05", crc, "9.01", 0x0400));
    expectRecord(false, 2, "firmware version error or printer type error!");
    EXPECT_EQ(sent(0xF5), 0u);
}

// The front panel keeps the cached versions; the firmware update asks the printer again.
TEST_F(R7Firmware, CachedVersions) {
    startR7();
    std::string crc;
    const std::string file = makeFile(300, &crc);
    std::string software, hardware;
    ASSERT_TRUE(p->getSoftwareVersion(software));
    ASSERT_TRUE(p->getPrinterHardwareVersion(&hardware));
    EXPECT_EQ(software, "2.05");
    EXPECT_EQ(hardware, "1.05");
    sim->updateProfile([](qvsim::SimProfile& s) {
        s.firmware[1] = 6;
        s.hardware[1] = 7;
    });
    resetRecord();
    ASSERT_TRUE(p->updateFrontpanel(file, "1.23", crc));
    ASSERT_TRUE(p->getSoftwareVersion(software));
    ASSERT_TRUE(p->getPrinterHardwareVersion(&hardware));
    EXPECT_EQ(software, "2.05");
    EXPECT_EQ(hardware, "1.05");
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "2.06", crc, "", 0));
    ASSERT_TRUE(p->getSoftwareVersion(software));
    ASSERT_TRUE(p->getPrinterHardwareVersion(&hardware));
    EXPECT_EQ(software, "2.06");
    EXPECT_EQ(hardware, "1.07");
}

// A cancel from another thread stops either program's transfer: 7 for the update, true for the
// cancel. With no update running the cancel is refused.
TEST_F(R7Firmware, CancelFromAnotherThread) {
    for (const auto& prog : kPrograms) {
        SCOPED_TRACE(prog.name);
        startR7();
        resetRecord();
        EXPECT_FALSE(prog.cancel(*p));
        expectRecord(false, 2, "updateFirmware error!");
        sim->inject(*qvsim::SimFault::parse("late:9b:1000:500"));
        std::string crc;
        const std::string file = makeFile(255 * 40, &crc);
        resetRecord();
        bool updated = true;
        std::thread worker([&] { updated = prog.update(*p, file, "1.23", crc); });
        while (sim->now().frames(0x9B).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool cancelled = prog.cancel(*p);
        worker.join();
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(updated);
        EXPECT_LT(sent(0x9B), 40u);
        EXPECT_FALSE(sim->update().finished());
    }
}
