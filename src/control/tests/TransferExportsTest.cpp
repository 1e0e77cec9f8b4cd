// sendData, receiveData and readFileWithBase64 over the simulated printer and real files.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "SimSelection.h"
#include "src/control/qvPrinterSdk.h"

namespace {

using TransferExports = SimSelection;

std::vector<uint8_t> counting(size_t n) {
    std::vector<uint8_t> v(n);
    std::iota(v.begin(), v.end(), uint8_t{0});
    return v;
}

// A status request frame (0xDC, type 1) as a client would build it.
const std::vector<uint8_t> kStatusFrame = {0x55, 0x55, 0xDC, 0x01, 0x01, 0xDC, 0xAA, 0xAA};

}  // namespace

// Expected texts: Python's base64.encodebytes of bytes(range(n)) with its line ends as CR LF;
// a break follows every 76 characters, so none after a last group that does not fill the line.
TEST_F(TransferExports, FileAsBase64BreaksLinesEvery76Characters) {
    const std::string line = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc";
    struct Case {
        size_t size;
        std::string expected;
    } cases[] = {
        {0, ""},
        {56, line + "="},
        {57, line + "4\r\n"},
        {58, line + "4\r\nOQ=="},
    };
    for (const Case& c : cases) {
        LastError::set(false, 99, "before");
        const std::string path = writeFile("f" + std::to_string(c.size), counting(c.size));
        char* text = readFileWithBase64(path.c_str());
        ASSERT_NE(text, nullptr) << c.size;
        EXPECT_EQ(std::string(text), c.expected) << c.size;
        std::free(text);
        expectRecord(false, 99, "before", "a read file leaves the record alone");
    }
}

TEST_F(TransferExports, FileAsBase64ReadsOnlyRegularFilesOfBoundedSize) {
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    {
        // Sparse: only the size counts.
        writeFile("huge", {});
        std::filesystem::resize_file(dir / "huge", (32u << 20) + 1);
    }
    struct Case {
        std::string path;
        std::string text;
    } cases[] = {
        {(dir / "folder").string(), "not a regular file!"},
        {(dir / "fifo").string(), "not a regular file!"},  // a FIFO would block the request thread
        {"/dev/zero", "not a regular file!"},              // a device would never end
        {(dir / "missing").string(), "file does not exist!"},
        {(dir / "huge").string(), "file too large!"},
    };
    for (const Case& c : cases) {
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(readFileWithBase64(c.path.c_str()), nullptr) << c.path;
        expectRecord(false, 4, c.text, c.path);
    }
    EXPECT_EQ(readFileWithBase64(nullptr), nullptr);
}

TEST_F(TransferExports, WithoutAPrinterNothingIsSentOrEchoed) {
    const uint8_t bytes[] = {0x55, 0xAA};
    EXPECT_EQ(sendData(bytes, 2), nullptr);
    expectRecord(false, 23, "select printer connect first!");
    EXPECT_TRUE(console().empty());
    LastError::set(true, 0, "no error!");
    EXPECT_EQ(receiveData(), nullptr);
    expectRecord(false, 23, "select printer connect first!");
}

TEST_F(TransferExports, RawFrameReachesThePrinterAndItsAnswerComesBack) {
    selectSimPrinter();
    platform::Clock::setTimeScale(1.0);  // the raw read waits 50 ms for the answer, not less
    char* answer = sendData(kStatusFrame.data(), static_cast<int>(kStatusFrame.size()));
    ASSERT_NE(answer, nullptr);
    const auto& frames = sim->frames(0xDC);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(sim->answers().size(), 1u);
    const std::vector<uint8_t> expected = sim->answers()[0];
    EXPECT_EQ(std::vector<uint8_t>(answer, answer + expected.size()), expected);
    EXPECT_EQ(static_cast<uint8_t>(answer[2]), 0xDD);
    // The bytes go to standard output first, "%x " each.
    const std::vector<std::string> lines = console();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "55 55 dc 1 1 dc aa aa \n");
}

TEST_F(TransferExports, RawDataLengthIsBoundedByTheFrameLimit) {
    selectSimPrinter();
    std::vector<uint8_t> big(cPrinter::kMaxFrameSize + 1, 0x20);
    EXPECT_EQ(sendData(big.data(), static_cast<int>(big.size())), nullptr);
    expectRecord(false, 2, "sendData parameter error!");
    EXPECT_EQ(sendData(big.data(), -1), nullptr);
    expectRecord(false, 2, "sendData parameter error!");
    EXPECT_TRUE(console().empty());
    EXPECT_TRUE(sim->frames().empty());
    EXPECT_TRUE(sim->strayBytes().empty());
}

TEST_F(TransferExports, ReceiveDataReadsWhatThePrinterSentUnasked) {
    selectSimPrinter();
    platform::Clock::setTimeScale(1.0);
    EXPECT_EQ(receiveData(), nullptr);
    expectRecord(false, 22, "error:receiveData!");
    sim->sendUnsolicited({'h', 'e', 'l', 'l', 'o'});
    char* got = receiveData();
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got, "hello");
    expectRecord(true, 0, "no error!");
}
