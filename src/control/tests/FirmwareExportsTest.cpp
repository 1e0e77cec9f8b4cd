// updateFirmware, its cancels and the progress export over the simulated printer.
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "SimSelection.h"
#include "src/control/qvPrinterSdk.h"

namespace {

using FirmwareExports = SimSelection;

std::vector<uint8_t> image(size_t n) {
    std::vector<uint8_t> v(n);
    uint32_t x = 12345;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return v;
}

std::string crcText(const std::vector<uint8_t>& bytes) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x",
                  static_cast<unsigned>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))));
    return text;
}

std::vector<int> takeProgress() {
    std::vector<int> values;
    if (int* a = onUpdateFirmwareCompleted()) {
        values.assign(a + 1, a + a[0]);
        std::free(a);
    }
    return values;
}

void expectRisingTo100(const std::vector<int>& values) {
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values.back(), 100);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]) << i;
}

}  // namespace

TEST_F(FirmwareExports, WithoutAPrinterUpdatesAndCancelsAreRefused) {
    EXPECT_FALSE(updateFirmware("f", "5.00", nullptr, nullptr, 1));
    expectRecord(false, 1, "select printer connect first!");
    EXPECT_FALSE(updateFrontpanel("f", "5.00", nullptr));
    expectRecord(false, 1, "select printer connect first!");
    EXPECT_FALSE(cancleUpdateFirmware());
    expectRecord(false, 23, "select printer connect first!");
    EXPECT_FALSE(cancleUpdateFrontpanel());
    expectRecord(false, 23, "select printer connect first!");
}

// Each update reports its rise to 100; a fresh printer object starts from 0 already, so its first
// update reports the first change, a later one its 0 as well.
TEST_F(FirmwareExports, GeneratedFileReachesThePrinterWithProgress) {
    selectSimPrinter();
    const std::vector<uint8_t> bytes = image(2000);
    const std::string path = writeFile("fw.bin", bytes);
    for (int round = 0; round < 2; ++round) {
        sim->clearRecords();
        ASSERT_TRUE(updateFirmware(path.c_str(), "5.00", crcText(bytes).c_str(), nullptr, 0))
            << round << " " << LastError::text();
        // The finishing frame is the host's last write: the record's read waits for the printer.
        EXPECT_TRUE(sim->update().finished()) << round;
        EXPECT_EQ(sim->update().image(), bytes) << round;
        const std::vector<int> progress = takeProgress();
        expectRisingTo100(progress);
        if (round == 1) {
            EXPECT_EQ(progress.front(), 0);
        }
    }
}

TEST_F(FirmwareExports, WrongCrcIsRefusedBeforeAnythingIsSent) {
    selectSimPrinter();
    const std::vector<uint8_t> bytes = image(600);
    const std::string path = writeFile("fw.bin", bytes);
    EXPECT_FALSE(updateFirmware(path.c_str(), "5.00", "00000000", "", 0));
    expectRecord(false, 4, "crc checkout error!");
    EXPECT_TRUE(sim->frames(0xF5).empty());
}

// The path is the client's: only a regular file within the block numbering is taken, and the
// refusal says why.
TEST_F(FirmwareExports, FileThatIsNotARegularFileOrTooLargeIsRefused) {
    selectSimPrinter();
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    writeFile("huge", {});
    std::filesystem::resize_file(dir / "huge", 65535 * 255 + 1);
    writeFile("empty", {});
    struct Case {
        std::string path;
        std::string withCrc;     // a new version above 1: the CRC exchange
        std::string withoutCrc;  // version 1: the older transfer
    } cases[] = {
        {(dir / "folder").string(), "firmWareFile is not a regular file!", "firmWareFile is not a regular file!"},
        {(dir / "fifo").string(), "firmWareFile is not a regular file!", "firmWareFile is not a regular file!"},
        {"/dev/zero", "firmWareFile is not a regular file!", "firmWareFile is not a regular file!"},
        {(dir / "missing").string(), "crc checkout error!", "firmWareFile does not exist"},
        {(dir / "huge").string(), "firmWareFile size out of range!", "firmWareFile size out of range!"},
        {(dir / "empty").string(), "firmWareFile size out of range!", "firmWareFile size out of range!"},
    };
    for (const Case& c : cases) {
        for (const char* version : {"5.00", "1.00"}) {
            PrintError seen{};
            auto done = std::async(std::launch::async, [&] {
                const bool ok = updateFirmware(c.path.c_str(), version, "12345678", "", 0);
                seen = LastError::current();
                return ok;
            });
            ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.path;
            EXPECT_FALSE(done.get()) << c.path;
            LastError::set(seen);  // the update's outcome, read here
            expectRecord(false, 4, version[0] == '5' ? c.withCrc : c.withoutCrc, c.path + " " + version);
        }
    }
    EXPECT_TRUE(sim->frames(0xF5).empty());
}

TEST_F(FirmwareExports, CancelFromAnotherThreadStopsTheUpdate) {
    selectSimPrinter();
    const std::vector<uint8_t> bytes = image(255 * 400);
    const std::string path = writeFile("fw.bin", bytes);
    auto update = std::async(std::launch::async,
                             [&] { return updateFirmware(path.c_str(), "5.00", crcText(bytes).c_str(), "", 0); });
    // Wait for the first block on the wire, then cancel as a second request would.
    std::vector<int> progress;
    for (int i = 0; i < 2000 && progress.empty(); ++i) {
        progress = takeProgress();
        if (progress.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(cancleUpdateFrontpanel()) << LastError::text();  // either name stops the update
    ASSERT_EQ(update.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(update.get());
    EXPECT_LT(sim->update().blocksReceived(), 400);
    EXPECT_FALSE(sim->update().finished());
    // The printer's request for the block after the last one sent is not taken for the next
    // query's answer: the version is read on the first ask.
    std::string version;
    LastError::set(true, 0, "no error!");
    EXPECT_TRUE(printer->getSoftwareVersion(version)) << LastError::text();
    EXPECT_EQ(version, "4.01");
    expectRecord(true, 0, "no error!");
    // Nothing runs any more: a further cancel is refused without waiting.
    EXPECT_FALSE(cancleUpdateFirmware());
    expectRecord(false, 2, "updateFirmware error!");
}
