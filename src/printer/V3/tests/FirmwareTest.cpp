// The third generation's firmware update against the simulated printer: the blocks it asks for,
// the progress, the image it rebuilds, its verdicts and silences, and the cancel from another
// thread.
#include <zlib.h>

#include <chrono>
#include <thread>
#include <cstdio>
#include <fstream>

#include "src/printer/V3/tests/SimV3.h"

namespace {

class Firmware : public SimV3 {
protected:
    void TearDown() override {
        for (const auto& f : m_files) std::remove(f.c_str());
        SimV3::TearDown();
    }
    // A file of `size` bytes; its CRC-32 as eight hex digits in crc.
    std::string file(size_t size, std::string& crc) {
        Bytes data(size);
        uint32_t x = static_cast<uint32_t>(size);
        for (auto& b : data) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 16);
        const std::string path = std::filesystem::temp_directory_path() /
                                 ("qv-gen3-fw-" + std::to_string(getpid()) + "-" + std::to_string(m_files.size()));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
        char text[16];
        std::snprintf(text, sizeof text, "%08lx", ::crc32(0, data.data(), static_cast<uInt>(data.size())));
        crc = text;
        m_files.push_back(path);
        m_data = data;
        return path;
    }
    std::vector<int> progress() {
        std::vector<int> v;
        p->takeUpdateProgress(v);
        return v;
    }
    Bytes m_data;

private:
    std::vector<std::string> m_files;
};

}  // namespace

TEST_F(Firmware, BlocksAndProgress) {
    struct Case {
        const char* what;
        size_t size;
        std::vector<int> order;  // the blocks the printer asks for
        std::vector<int> progress;
    } const cases[] = {
        {"300 bytes", 300, {}, {0, 85, 100}},
        {"1000 bytes", 1000, {}, {0, 25, 51, 76, 100}},
        {"asked out of order and twice", 1000, {2, 0, 0, 3, 1}, {51, 0, 76, 25, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) { s.blockRequests = c.order; });
        std::string crc;
        const std::string path = file(c.size, crc);
        EXPECT_TRUE(p->updateFirmware(path, "4.01", crc, "", 0));
        expectRecord(true, 0, "no error!");
        EXPECT_EQ(progress(), c.progress);
        // The finish frame goes out without an answer: the record waits until the printer has it.
        const auto update = sim->update();
        EXPECT_TRUE(update.finished());
        EXPECT_EQ(update.image(), m_data);
        // The start command carries the version: 55 55 F5 02 04 01 F2 AA AA.
        ASSERT_EQ(sim->frames(0xF5).size(), 1u);
        EXPECT_EQ(sim->frames(0xF5).front().raw, (Bytes{0x55, 0x55, 0xF5, 0x02, 0x04, 0x01, 0xF2, 0xAA, 0xAA}));
    }
}

TEST_F(Firmware, Failures) {
    struct Case {
        const char* what;
        std::function<void(qvsim::SimProfile&)> printer;
        bool badCrc;
        const char* version;
        int code;
        const char* text;
        bool announced;  // the start command went out
    } const cases[] = {
        {"CRC not matching", {}, true, "4.01", 4, "crc checkout error!", false},
        {"version beyond two bytes", {}, false, "4.012345", 2, "Error hardware version format!", false},
        {"no go-ahead", [](qvsim::SimProfile& s) { s.noGoAhead = true; }, false, "4.01", 6, "readCommand error!", true},
        {"bad image", [](qvsim::SimProfile& s) { s.rejectUpdate = true; }, false, "4.01", 6,
         "updateFirmware data error!", true},
        {"endless requests", [](qvsim::SimProfile& s) { s.repeatBlockRequests = true; }, false, "4.01", 6,
         "updateFirmware data error!", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.printer);
        std::string crc;
        const std::string path = file(600, crc);
        if (c.badCrc) crc = "00000000";
        EXPECT_FALSE(p->updateFirmware(path, c.version, crc, "", 0));
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sim->frames(0xF5).size(), c.announced ? 1u : 0u);
        if (!c.announced) {
            EXPECT_TRUE(sim->frames(0x91).empty());
        }
    }
    // A missing file and a folder fail before the announcement too.
    for (const char* path : {"/nonexistent/fw.bin", "/tmp"}) {
        resetRecord();
        EXPECT_FALSE(p->updateFirmware(path, "4.01", "00000000", "", 0));
        EXPECT_EQ(LastError::code(), 4) << path;
    }
    EXPECT_TRUE(sim->frames(0xF5).size() <= 1u);
}

// The hardware version is asked again after an update; the MAC address stays cached.
TEST_F(Firmware, CachesAfterAnUpdate) {
    start();
    std::string text;
    ASSERT_TRUE(p->getPrinterHardwareVersion(&text));
    ASSERT_TRUE(p->getMacAddress(&text));
    sim->updateProfile([](qvsim::SimProfile& s) {
        s.hardware[1] = 6;
        s.mac = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
    });
    std::string crc;
    const std::string path = file(300, crc);
    ASSERT_TRUE(p->updateFirmware(path, "4.01", crc, "", 0));
    EXPECT_TRUE(p->getPrinterHardwareVersion(&text));
    EXPECT_EQ(text, "1.06");
    EXPECT_TRUE(p->getMacAddress(&text));
    EXPECT_EQ(text, "00:1a:2b:3c:4d:5e");
}

TEST_F(Firmware, CancelFromAnotherThread) {
    start();
    resetRecord();
    EXPECT_FALSE(p->cancleUpdateFirmware());  // nothing runs
    expectRecord(false, 2, "updateFirmware error!");
    std::string crc;
    const std::string path = file(255 * 2000, crc);
    resetRecord();
    bool updated = true;
    int code = 0;
    std::string text;
    std::thread updater([&] {
        updated = p->updateFirmware(path, "4.01", crc, "", 0);
        // The update's own record, as its caller reads it on return (the cancel then records
        // its own success).
        code = LastError::code();
        text = LastError::text();
    });
    // The transfer runs once blocks arrive at the printer.
    for (int i = 0; i < 10000 && sim->now().frames(0x9B).size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(sim->frames(0x9B).size(), 3u);
    const auto asked = std::chrono::steady_clock::now();
    const bool cancelled = p->cancleUpdateFirmware();
    const auto took = std::chrono::steady_clock::now() - asked;
    updater.join();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_FALSE(updated);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(text, "cancle update firmware!");
    EXPECT_FALSE(sim->update().finished());
    // The printer's request for the block after the last one sent is not taken for the next
    // query's answer: the version is read on the first ask.
    std::string version;
    resetRecord();
    EXPECT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(version, "4.01");
}
