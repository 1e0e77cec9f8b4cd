// Firmware updates of generated files sent to the simulator's generation-2 profile: the base's
// path with the file CRC, the K6T's old path, cancels, and the version caches after an attempt.
#include <fstream>
#include <random>
#include <thread>

#include "src/printer/FirmwareFile.h"
#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

constexpr int kK6T = 0x0100;  // device type 1 without a sub-type

class V2Firmware : public V2Bench {
protected:
    void TearDown() override {
        for (const auto& f : m_files) std::filesystem::remove(f);
        V2Bench::TearDown();
    }
    std::string makeFile(size_t size, std::string* crc = nullptr) {
        Bytes data(size);
        std::mt19937 gen(static_cast<unsigned>(size));
        for (auto& b : data) b = static_cast<uint8_t>(gen());
        const auto path = std::filesystem::temp_directory_path() /
                          ("qv-fw2-" + std::to_string(getpid()) + "-" + std::to_string(m_files.size()) + ".bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        m_files.push_back(path);
        m_data = data;
        if (crc) {
            char text[9];
            std::snprintf(text, sizeof text, "%08X", FirmwareFile::crc32(data.data(), data.size()));
            *crc = text;
        }
        return path.string();
    }
    std::vector<int> progress() {
        std::vector<int> v;
        p->takeUpdateProgress(v);
        return v;
    }
    bool updateFinished() { return sim->update().finished(); }
    Bytes m_data;
    std::vector<std::filesystem::path> m_files;
};

}  // namespace

// The path with the file CRC: the CRC frame carries the CRC text's bytes, progress rises to 100
// and the printer rebuilds the file.
TEST_F(V2Firmware, UpdateWithTheFileCrc) {
    start();
    std::string crc;
    const std::string file = makeFile(700, &crc);
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "4.05", crc, "1.05", kK6T));
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
    const Bytes expected = {0, 0, static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 24),
                            static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 16),
                            static_cast<uint8_t>(std::stoul(crc, nullptr, 16) >> 8),
                            static_cast<uint8_t>(std::stoul(crc, nullptr, 16))};
    EXPECT_EQ(sim->frames(0x91).at(0).data, expected);
    EXPECT_EQ(progress().back(), 100);
    // The caches are asked again after the update.
    sim->clearRecords();
    std::string version;
    ASSERT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(sent(0x40), 1u);
}

// Refusals before anything of the file is sent, each with its record; the caches go after any
// attempt.
TEST_F(V2Firmware, RefusedUpdates) {
    start();
    std::string crc;
    const std::string file = makeFile(300, &crc);
    struct Case {
        const char* what;
        const char* version;
        const char* crcText;
        int type;
        const char* fault;
        int code;
        const char* text;
    } const cases[] = {
        {"wrong type", "4.05", nullptr, 0x0300, nullptr, 2, "firmware version error or printer type error!"},
        {"wrong version", "5.01", nullptr, kK6T, nullptr, 2, "firmware version error or printer type error!"},
        {"wrong crc", "4.05", "00000000", kK6T, nullptr, 4, "crc checkout error!"},
        {"no 0x90", "4.05", nullptr, kK6T, "silence:f5:1", 6, "qvSetUpdateFirmware timeout!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        if (c.fault) inject(c.fault);
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(file, c.version, c.crcText ? c.crcText : crc, "1.05", c.type));
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sent(0x9B), 0u);
        if (c.code != 6) {
            EXPECT_EQ(sent(0xF5), 0u);
        }
        sim->clearRecords();
        std::string hw;
        resetRecord();
        ASSERT_TRUE(p->getPrinterHardwareVersion(&hw));
        EXPECT_EQ(sent(0x40), 1u);  // asked again, not answered from a cache
    }
}

// A cancel from another thread ends the transfer (7); a cancel that comes after the last look
// does not end the next update.
TEST_F(V2Firmware, Cancels) {
    start();
    std::string crc;
    const std::string file = makeFile(255 * 40, &crc);
    inject("late:9b:1000:500");  // the printer takes its time over each block
    bool cancelled = false;
    std::thread canceller([&] {
        for (int i = 0; i < 30000 && sim->now().frames(0x9B).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancelled = p->cancleUpdateFirmware();
    });
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "4.05", crc, "1.05", kK6T));
    canceller.join();
    // The update's own record (7) is replaced by the cancel's success once the transfer stopped.
    EXPECT_TRUE(cancelled);
    EXPECT_LT(sent(0x9B), 40u);
    EXPECT_FALSE(sim->update().finished());
    // The printer's request for the block after the last one sent is not taken for the next
    // query's answer: the version is read on the first ask.
    std::string version;
    resetRecord();
    EXPECT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(version, "4.01");

    start();
    p->setCancelFlag();  // a cancel that came too late for the last update
    const std::string small = makeFile(300, &crc);
    resetRecord();
    EXPECT_TRUE(p->updateFirmware(small, "4.05", crc, "1.05", kK6T));
    ASSERT_TRUE(updateFinished());
}

// The K6T: firmware 1.x takes the old path (no 0x90, no 0x91, CRC-checked blocks right away,
// the CRC text not compared); 2.00 takes the base's, where a CRC mismatch sends nothing.
TEST_F(V2Firmware, K6tOldPath) {
    const auto oldFirmware = [](qvsim::SimProfile& s) {
        s.firmware[0] = 1;
        s.firmware[1] = 3;
        s.crcBlocksBeforeFirmware2 = true;
    };
    start(oldFirmware);
    const std::string file = makeFile(600);
    resetRecord();
    ASSERT_TRUE(p->updateFirmware(file, "1.05", "00000000", "1.05", kK6T));
    ASSERT_TRUE(updateFinished());
    EXPECT_EQ(sim->update().image(), m_data);
    EXPECT_EQ(sent(0x91), 0u);
    EXPECT_EQ(sim->badFrames(), 0u);
    EXPECT_EQ(progress().back(), 100);

    // An empty version passes the version check and takes the old path too: the file's CRC is
    // not compared (the base would record 4), and the announcement refuses the text.
    start();
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "", "00000000", "1.05", kK6T));
    expectRecord(false, 2, "Error hardware version format!");
    EXPECT_EQ(sent(0xF5), 0u);

    start([](qvsim::SimProfile& s) { s.firmware[0] = 2; });
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "2.00", "00000000", "1.05", kK6T));
    expectRecord(false, 4, "crc checkout error!");
    EXPECT_EQ(sent(0xF5), 0u);
    // The base class always waits for 0x90: this printer asks for block 0 instead, and the
    // update ends before any of the file is sent.
    start(oldFirmware);
    std::string crc;
    const std::string withCrc = makeFile(600, &crc);
    auto base = connectAs<cPrinterV2>();
    resetRecord();
    EXPECT_FALSE(base->updateFirmware(withCrc, "1.05", crc, "1.05", kK6T));
    expectRecord(false, 6, "readCommand error!");
    EXPECT_EQ(sent(0xF5), 1u);
    EXPECT_EQ(sent(0x91), 0u);
    EXPECT_EQ(sim->update().image().size(), 0u);
}

// A printer that asks for a block past the file before any block went out has not been given
// the file: the transfer fails (no end command, no 100 %) where the printer would have said yes.
TEST_F(V2Firmware, BlockRequestPastTheFile) {
    start([](qvsim::SimProfile& s) {  // the K6T's old path: its printer judges no file CRC
        s.firmware[0] = 1;
        s.firmware[1] = 3;
        s.crcBlocksBeforeFirmware2 = true;
        s.blockRequests = {0xFFFF};
    });
    const std::string file = makeFile(600);
    resetRecord();
    EXPECT_FALSE(p->updateFirmware(file, "1.05", "00000000", "1.05", kK6T));
    expectRecord(false, 6, "updateFirmware data error!");
    EXPECT_EQ(sent(0x9B), 0u);
    EXPECT_EQ(sent(0x9C), 0u);
    EXPECT_TRUE(progress().empty());
    EXPECT_FALSE(sim->update().finished());
}
