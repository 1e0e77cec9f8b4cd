// Firmware updates of generated files sent to the simulated first-generation printer.
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "src/printer/FirmwareFile.h"
#include "src/printer/qvPrinter/tests/FirmwareBench.h"

using qvsim::Bytes;

namespace {

using FirstGenFirmware = FirmwareBenchOf<CqvPrinter>;

// The K6T reports hardware 1.05, device type 1 (type code 0x0100) and firmware 4.01.
constexpr int kK6T = 0x0100;

}  // namespace

TEST_F(FirstGenFirmware, CrcUpdateOfAGeneratedFile) {
    start();
    std::string crc;
    const std::string file = makeFile(600, &crc);
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "4.05", crc, "1.02", kK6T));
    expectRecord(true, 0, "no error!");
    ASSERT_TRUE(updateFinished());
    const qvsim::SimUpdate u = sim->update();
    EXPECT_EQ(u.image(), m_data);
    // Blocks of 255, 255 and 90 bytes; percentages of the blocks' offsets, then 100.
    const auto blocks = sim->frames(0x9B);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2].data.size(), 2u + 90u);
    EXPECT_EQ(progress(), (std::vector<int>{42, 85, 100}));
    // The announcement carried the new version, the CRC frame the file's CRC.
    EXPECT_EQ(sim->frames(0xF5).at(0).data, (Bytes{0x04, 0x05}));
    EXPECT_EQ(sim->frames(0x91).at(0).data, (Bytes{0, 0, static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 24),
                                                  static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 16),
                                                  static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 8),
                                                  static_cast<uint8_t>(std::stoul(crc, nullptr, 16))}));
    EXPECT_EQ(sim->frames().back().command, 0x92);

    // A second update on the same object starts its progress from 0 (the last value was 100);
    // the CRC text may be upper case, and a size that fills its last block exactly ends cleanly.
    std::string crc2;
    const std::string file2 = makeFile(255 * 8, &crc2);
    for (auto& ch : crc2) ch = static_cast<char>(std::toupper(ch));
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file2, "4.06", crc2, "", 0));
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
    const auto v = progress();
    expectRising(v);
    EXPECT_EQ(v.front(), 0);
}

TEST_F(FirstGenFirmware, XorUpdateOfAnOlderPrinter) {
    start([](qvsim::SimProfile& s) {
        s.firmware[0] = 1;
        s.firmware[1] = 0x20;
    });
    const std::string file = makeFile(1000);
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "1.25", "", "1.05", kK6T));
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
    EXPECT_EQ(sent(0x91), 0u);  // no CRC exchange before firmware 2
    EXPECT_EQ(sim->badFrames(), 0u);
    expectRising(progress());
}

// A printer may send its first update message right behind the announcement's answer, so that
// one read brings both (as on a busy host): the message is still the update's, whichever path.
TEST_F(FirstGenFirmware, FirstMessageRightBehindTheAnswer) {
    for (const uint8_t firmware : {4, 1}) {
        SCOPED_TRACE(firmware == 4 ? "go-ahead, CRC path" : "first block request, XOR path");
        start([&](qvsim::SimProfile& s) {
            s.firmware[0] = firmware;
            s.goAheadMs = 0;
        });
        std::string crc;
        const std::string file = makeFile(600, &crc);
        resetRecord();
        EXPECT_TRUE(p->updateFirmware(file, firmware == 4 ? "4.05" : "1.25", firmware == 4 ? crc : "", "", 0));
        expectRecord(true, 0, "no error!");
        ASSERT_TRUE(updateFinished());
        EXPECT_EQ(sim->update().image(), m_data);
    }
}

TEST_F(FirstGenFirmware, RefusedBeforeAnythingIsSent) {
    std::string crc;
    start();
    const std::string file = makeFile(600, &crc);
    struct Case {
        const char* what;
        std::string file, version, crc, hardware;
        int type;
        int code;
        const char* text;
    } const cases[] = {
        {"wrong CRC", file, "4.05", "0badc0de", "1.05", kK6T, 4, "crc checkout error!"},
        {"CRC with 0x", file, "4.05", "0x" + crc, "1.05", kK6T, 4, "crc checkout error!"},
        {"missing file", file + ".none", "4.05", crc, "1.05", kK6T, 4, "crc checkout error!"},
        {"other printer type", file, "4.05", crc, "1.05", 0x0300, 2, "firmware version error or printer type error!"},
        {"other hardware", file, "4.05", crc, "2.00", kK6T, 2, "firmware version error or printer type error!"},
        {"other firmware line", file, "3.05", crc, "1.05", kK6T, 2, "firmware version error or printer type error!"},
        {"version without point", file, "405", crc, "1.05", kK6T, 2, "firmware version error or printer type error!"},
    };
    for (const auto& c : cases) {
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(c.file, c.version, c.crc, c.hardware, c.type)) << c.what;
        expectRecord(false, c.code, c.text, c.what);
    }
    EXPECT_EQ(sent(0xF5), 0u);
    EXPECT_TRUE(progress().empty());
}

// A file whose blocks cannot all be numbered in two bytes is refused unsent.
TEST_F(FirstGenFirmware, FileTooLargeForTheBlockNumbers) {
    start();
    const auto path = std::filesystem::temp_directory_path() / ("qv-fw-big-" + std::to_string(getpid()));
    m_files.push_back(path);
    {
        std::ofstream f(path, std::ios::binary);
        f.seekp(FirmwareFile::kMaxSize);
        f.put(0);  // kMaxSize + 1 bytes
    }
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(path.string(), "4.05", "00000000", "", 0));
    expectRecord(false, 4, "firmWareFile size out of range!");
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(path.string(), "1.05", "", "", 0));
    expectRecord(false, 4, "firmWareFile size out of range!");
    EXPECT_EQ(sent(0xF5), 0u);
}

TEST_F(FirstGenFirmware, PrinterRejectsOrNeverStopsAsking) {
    struct Case {
        const char* what;
        bool reject, repeat;
    } const cases[] = {{"verdict bad", true, false}, {"asks for block 0 forever", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) {
            s.rejectUpdate = c.reject;
            s.repeatBlockRequests = c.repeat;
        });
        std::string crc;
        const std::string file = makeFile(600, &crc);
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, "4.05", crc, "", 0));
        expectRecord(false, 6, "updateFirmware data error!");
        EXPECT_FALSE(sim->update().finished());
        // Three blocks and the request past the end, four times over at most.
        EXPECT_LE(sent(0x9B), 16u);
    }
}

TEST_F(FirstGenFirmware, PrinterGoesQuiet) {
    struct Case {
        const char* fault;
        const char* text;
    } const cases[] = {
        {"silence:91:1", "sendFirmwareData readCommand error!"},  // no first block request
        {"silence:9c:1", "sendFirmwareData readCommand error!"},  // no verdict
        {"silence:f5:1", "qvSetUpdateFirmware timeout!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        start();
        std::string crc;
        const std::string file = makeFile(300, &crc);
        sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, "4.05", crc, "", 0));
        expectRecord(false, 6, c.text);
    }
}

// A cancel during the transfer ends it after the current block; the cancel itself then reports
// success. A cancel flag left over from an earlier update does not stop the next one.
TEST_F(FirstGenFirmware, CancelDuringTheTransfer) {
    start();
    resetRecord();
    EXPECT_FALSE(p->cancleUpdateFirmware());
    expectRecord(false, 2, "updateFirmware error!");

    // Each block request comes late, so the transfer outlasts the cancel's first poll.
    sim->inject(*qvsim::SimFault::parse("late:9b:1000:500"));
    std::string crc;
    const std::string file = makeFile(255 * 40, &crc);
    resetRecord();
    bool updated = true;
    std::thread worker([&] { updated = p->updateFirmware(file, "4.05", crc, "", 0); });
    for (int i = 0; i < 30000 && sim->now().frames(0x9B).empty(); ++i)  // bounded: fail, never hang
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool cancelled = p->cancleUpdateFirmware();
    worker.join();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(updated);
    expectRecord(true, 0, "no error!");  // the cancel's record replaces the update's
    EXPECT_LT(sent(0x9B), 40u);
    EXPECT_FALSE(sim->update().finished());

    start();
    sim->clearFaults();
    p->setCancelFlag();  // as if a cancel had come after the last update's final look
    resetRecord();
    EXPECT_TRUE(p->updateFirmware(file, "4.05", crc, "", 0));
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
}

// The cancel's reply says what became of the update. A printer slow to ask for each next block
// (3 s, within the update's patience for a request): the cancel that comes meanwhile is taken at
// that request, no further block goes out, and the cancel reports it done. A printer slow with
// its verdict: the update finishes, and the cancel says it did not stop it.
TEST_F(FirstGenFirmware, CancelWithASlowPrinter) {
    struct Case {
        const char* what;
        const char* fault;
        size_t size;
        uint8_t cancelAfter;  // the frame whose arrival at the printer starts the cancel
        bool cancelled;
    } const cases[] = {
        {"slow block requests", "late:9b:1000:3000", 255 * 40, 0x9B, true},
        {"slow verdict", "late:9c:1:3000", 300, 0x9C, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        sim->inject(*qvsim::SimFault::parse(c.fault));
        std::string crc;
        const std::string file = makeFile(c.size, &crc);
        resetRecord();
        bool updated = !c.cancelled;
        std::thread worker([&] { updated = p->updateFirmware(file, "4.05", crc, "", 0); });
        for (int i = 0; i < 30000 && sim->now().frames(c.cancelAfter).empty(); ++i)  // bounded: fail, never hang
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool cancelled = p->cancleUpdateFirmware();
        worker.join();
        EXPECT_EQ(cancelled, c.cancelled);
        EXPECT_EQ(updated, !c.cancelled);
        if (c.cancelled) {
            expectRecord(true, 0, "no error!");
            EXPECT_EQ(sent(0x9B), 1u);
            EXPECT_FALSE(sim->update().finished());
        } else {
            expectRecord(false, 2, "updateFirmware error!");
            EXPECT_TRUE(updateFinished());
        }
    }
}

// A printer that asks for a block outside the file, or for the end before every block went
// out, has not been given the file: the transfer fails (its record, no end command, no 100 %)
// even where the printer would then have said yes.
TEST_F(FirstGenFirmware, BlockRequestsOutsideTheFile) {
    struct Case {
        const char* what;
        std::vector<int> order;  // the printer's requests before it asks past the highest of them
        size_t blocksSent;
    } const cases[] = {
        {"first request far past the file", {0xFFFF}, 0},
        {"past the file after a block", {0, 0xFFFF}, 1},
        {"the end before the last block", {0, 1, 3}, 2},  // 600 bytes are blocks 0 to 2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) {  // XOR-checked blocks: this printer judges no file CRC
            s.firmware[0] = 1;
            s.firmware[1] = 0x20;
            s.blockRequests = c.order;
        });
        const std::string file = makeFile(600);
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, "1.25", "", "", 0));
        expectRecord(false, 6, "updateFirmware data error!");
        EXPECT_EQ(sent(0x9B), c.blocksSent);
        EXPECT_EQ(sent(0x9C), 0u);
        for (int percent : progress()) EXPECT_LT(percent, 100);
        EXPECT_FALSE(sim->update().finished());
    }
}
