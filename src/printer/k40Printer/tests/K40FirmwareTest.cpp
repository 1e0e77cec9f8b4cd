// Firmware updates of the two K40 classes: progress, CRC text, version check, verdict, cancel.
#include "src/printer/k40Printer/tests/K40Bench.h"
#include "src/printer/qvPrinter/tests/FirmwareBench.h"

namespace {

class K40Firmware : public FirmwareBenchOf<Ck40Printer> {
protected:
    K40Firmware() { m_model = "K40"; }
    void startK40() {
        start([](qvsim::SimProfile& s) { s.subType = 1; });
    }
};
using M5QFirmware = FirmwareBenchOf<Ck40M5QPrinter>;

constexpr int kK40Code = 0x0301;  // hardware 1.05, firmware 4.01 in the simulator

}  // namespace

// A 1000-byte image: blocks 0..3, progress 0, 25, 51, 76 and 100 when block 4 is asked.
TEST_F(K40Firmware, ProgressOfAThousandBytes) {
    startK40();
    std::string crc;
    const std::string file = makeFile(1000, &crc);
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "4.05", crc, "1.02", kK40Code));
    expectRecord(true, 0, "no error!");
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
    EXPECT_EQ(progress(), (std::vector<int>{25, 51, 76, 100}));  // 0 was the stored value already
    EXPECT_EQ(sim->frames(0xF5).front().data, (qvsim::Bytes{0x04, 0x05}));
}

// The CRC text in either case; the version check by the part before the last '.'.
TEST_F(K40Firmware, ChecksBeforeTheUpdate) {
    startK40();
    std::string crc;
    const std::string file = makeFile(300, &crc);
    std::string upper = crc;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string mixed = crc;
    bool changed = false;
    for (auto& ch : mixed)
        if (!changed && std::isalpha(static_cast<unsigned char>(ch))) {
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            changed = true;
        }
    struct Case {
        const char* what;
        std::string crc, hardware;
        int type;
        bool ok;
        int code;
        const char* text;
    } const cases[] = {
        {"lower-case CRC", crc, "1.02", kK40Code, true, 0, "no error!"},
        {"upper-case CRC", upper, "1.02", kK40Code, true, 0, "no error!"},
        {"hardware 1.3 against 1.05", crc, "1.3", kK40Code, true, 0, "no error!"},
        {"empty hardware skips the check", crc, "", 0, true, 0, "no error!"},
        {"hardware 3.01", crc, "3.01", kK40Code, false, 2, "firmware version error or printer type error!"},
        {"another type", crc, "1.02", 0x0300, false, 2, "firmware version error or printer type error!"},
        {"wrong CRC", "00000000", "1.02", kK40Code, false, 4, "crc checkout error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startK40();
        resetRecord();
        EXPECT_EQ(p->updateFirmware(file, "4.05", c.crc, c.hardware, c.type), c.ok);
        expectRecord(c.ok, c.code, c.text);
        if (!c.ok) {
            EXPECT_EQ(sent(0xF5), 0u);
        }
    }
    if (changed) {
        startK40();
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, "4.05", mixed, "", 0));
        expectRecord(false, 4, "crc checkout error!");
    }
}

// The printer's verdict, a printer that asks without end, and the start command's texts.
TEST_F(K40Firmware, VerdictAndBounds) {
    std::string crc;
    const std::string file = makeFile(600, &crc);
    struct Case {
        const char* what;
        std::function<void(qvsim::SimProfile&)> change;
        const char* version;
        int code;
        const char* text;
    } const cases[] = {
        {"image rejected", [](qvsim::SimProfile& s) { s.rejectUpdate = true; }, "4.05", 6, "updateFirmware data error!"},
        {"endless requests", [](qvsim::SimProfile& s) { s.repeatBlockRequests = true; }, "4.05", 6,
         "updateFirmware data error!"},
        {"version without a point", {}, "405", 2, "Error hardware version format!"},
        {"version with a non-hex digit", {}, "4.0x", 2, "Error hardware version format!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) {
            s.subType = 1;
            if (c.change) c.change(s);
        });
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, c.version, crc, "", 0));
        expectRecord(false, c.code, c.text);
    }
    // A refused start command is code 5 for the K40 family.
    startK40();
    sim->inject(*qvsim::SimFault::parse("refuse:f5:1"));
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "4.05", crc, "", 0));
    expectRecord(false, 5, "qvSetUpdateFirmware refuse!");
}

// A cancel during the transfer gives 7 to the update and true to the cancel; before the transfer
// (no update running) the cancel is refused.
TEST_F(M5QFirmware, CancelDuringTheTransfer) {
    m_model = "K40";
    start();
    resetRecord();
    EXPECT_FALSE(p->cancleUpdateFirmware());
    expectRecord(false, 2, "updateFirmware error!");
    sim->inject(*qvsim::SimFault::parse("late:9b:1000:500"));
    std::string crc;
    const std::string file = makeFile(255 * 40, &crc);
    resetRecord();
    bool updated = true;
    std::thread worker([&] { updated = p->updateFirmware(file, "4.05", crc, "", 0); });
    // Bounded: an update that ends before its first block must fail the test, not hang it.
    for (int i = 0; i < 30000 && sim->now().frames(0x9B).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool cancelled = p->cancleUpdateFirmware();
    worker.join();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(updated);
    EXPECT_LT(sent(0x9B), 40u);
    EXPECT_FALSE(sim->update().finished());
}
