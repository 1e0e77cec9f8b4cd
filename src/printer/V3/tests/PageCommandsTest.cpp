// The third generation's page commands as exact frames on a scripted printer, their refusals
// before anything is sent, the row commands' block ends and the page status.
#include <cstring>

#include "src/printer/V3/tests/ScriptedV3.h"
#include "unit/log/tests/LogCapture.h"

namespace {

class PageCommands : public ScriptedV3 {};

struct FrameCase {
    const char* what;
    std::function<bool(TestV3&)> call;
    std::vector<std::vector<uint8_t>> frames;  // exactly these, in order
    bool result;
    int code;  // the record afterwards (0: {true, 0, "no error!"})
    const char* text;
    const char* consoleLine;  // null: none expected
};

}  // namespace

// Every frame below is written out from the frame layout (55 55, command, length, data, XOR of
// command through data, AA AA) and the commands' data fields.
TEST_F(PageCommands, FramesAndRefusals) {
    const std::vector<uint8_t> row249(249, 0x11), row250(250, 0x11);
    const FrameCase cases[] = {
        {"print start with the page count",
         [](TestV3& p) { return p.startJob(0, 0x0123) && p.qvSetPrintAllTime(); },
         {{0x55, 0x55, 0x01, 0x02, 0x01, 0x23, 0x21, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        // A job longer than the field still prints: the count's low 16 bits (70000 = 0x11170).
        {"page count beyond 16 bits",
         [](TestV3& p) { return p.startJob(0, 70000) && p.qvSetPrintAllTime(); },
         {{0x55, 0x55, 0x01, 0x02, 0x11, 0x70, 0x62, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        {"page start", [](TestV3& p) { return p.qvSetPagePrint(); },
         {{0x55, 0x55, 0x03, 0x01, 0x01, 0x03, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        {"page size and copies", [](TestV3& p) { return p.setPageInfo(300, 384, 3); },
         {{0x55, 0x55, 0x13, 0x06, 0x01, 0x2C, 0x01, 0x80, 0x00, 0x03, 0xBA, 0xAA, 0xAA}}, true, 0, "no error!",
         nullptr},
        {"largest page size", [](TestV3& p) { return p.setPageInfo(65535, 65535, 65535); },
         {{0x55, 0x55, 0x13, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x15, 0xAA, 0xAA}}, true, 0, "no error!",
         nullptr},
        {"height beyond 16 bits", [](TestV3& p) { return p.setPageInfo(65536, 384, 1); }, {}, false, -3,
         "page size out of range!", nullptr},
        {"copies beyond 16 bits", [](TestV3& p) { return p.setPageInfo(300, 384, 65536); }, {}, false, -3,
         "copies out of range!", nullptr},
        {"page end", [](TestV3& p) { return p.qvSetPageTerminal(); },
         {{0x55, 0x55, 0xE3, 0x01, 0x01, 0xE3, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        {"print end", [](TestV3& p) { return p.qvSetPrintTerminal(); },
         {{0x55, 0x55, 0xF3, 0x01, 0x01, 0xF3, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        // Inside a block the row frames get no answer and none is waited for.
        {"255 blank rows", [](TestV3& p) { int e = -1; return p.qvSetBlankRow(0, 255, &e, false); },
         {{0x55, 0x55, 0x84, 0x03, 0x00, 0x00, 0xFF, 0x78, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
        {"256 blank rows", [](TestV3& p) { int e = -1; return p.qvSetBlankRow(0, 256, &e, false); }, {}, false, 0,
         "no error!", "Blank times is outof scope(1~255)!"},
        {"no blank row", [](TestV3& p) { int e = -1; return p.qvSetBlankRow(0, 0, &e, false); }, {}, false, 0,
         "no error!", "Blank times is outof scope(1~255)!"},
        {"bitmap row", [](TestV3& p) {
             int e = -1;
             const uint8_t row[2] = {0x80, 0x01};
             return p.qvSetDataTransferMode(0x0102, 0x010001, 3, row, 2, &e, false);
         },
         {{0x55, 0x55, 0x85, 0x08, 0x01, 0x02, 0x01, 0x00, 0x01, 0x03, 0x80, 0x01, 0x0C, 0xAA, 0xAA}}, true, 0,
         "no error!", nullptr},
        {"no repeat", [](TestV3& p) {
             int e = -1;
             const uint8_t row[1] = {0};
             return p.qvSetDataTransferMode(0, 0, 0, row, 1, &e, false);
         },
         {}, false, 0, "no error!", "send times must be > 1"},
        {"row too long for a frame", [](TestV3& p) {
             int e = -1;
             std::vector<uint8_t> row(cPrinterV3::kMaxRowBytes + 1, 0);
             return p.qvSetDataTransferMode(0, 0, 1, row.data(), static_cast<int>(row.size()), &e, false);
         },
         {}, false, 0, "no error!", "row length out of range!"},
        {"pause question", [](TestV3& p) {
             int e = -1;
             return p.qvAskAfterPause(0x0123, nullptr, &e) && e == -1;
         },
         {{0x55, 0x55, 0x86, 0x03, 0x01, 0x23, 0x01, 0xA6, 0xAA, 0xAA}}, true, 0, "no error!", nullptr},
    };
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x84 || f[2] == 0x85) return {};
        if (f[2] == 0x86) return {{frame(0xD3, {f[4], f[5], 0x01})}};
        return {{frame(static_cast<uint8_t>(f[2] + 1), {0x01})}};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFrames();
        LastError::set(true, 0, "no error!");
        EXPECT_EQ(c.call(p), c.result);
        EXPECT_EQ(sent(), c.frames);
        expectRecord(c.code == 0, c.code, c.text);
        if (c.consoleLine) {
            EXPECT_TRUE(consoleHas(c.consoleLine));
        }
    }
}

// A page count the field cannot carry is logged with what goes out in its place.
TEST_F(PageCommands, LongJobCountIsLogged) {
    acknowledgeAll();
    LogCapture log;
    ASSERT_TRUE(p.startJob(0, 70000));
    EXPECT_TRUE(p.qvSetPrintAllTime());
    EXPECT_TRUE(log.contains("page count 70000 sent as 4464"));
    log.clear();
    ASSERT_TRUE(p.startJob(0, 65535));
    EXPECT_TRUE(p.qvSetPrintAllTime());
    EXPECT_FALSE(log.contains("page count"));
}

// A data length of 255 takes one length byte, 256 two (01 00).
TEST_F(PageCommands, LengthFieldOfLongRows) {
    for (int rowBytes : {249, 250}) {
        clearFrames();
        const std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0x11);
        int e = -1;
        ASSERT_TRUE(p.qvSetDataTransferMode(0, 0, 1, row.data(), rowBytes, &e, false));
        const auto frames = sent();
        ASSERT_EQ(frames.size(), 1u);
        const Bytes& f = frames[0];
        const size_t dataBytes = static_cast<size_t>(rowBytes) + 6;
        if (dataBytes == 255) {
            EXPECT_EQ(f[3], 0xFF);
            EXPECT_EQ(f.size(), 4 + dataBytes + 3);
        } else {
            EXPECT_EQ(f[3], 0x01);
            EXPECT_EQ(f[4], 0x00);
            EXPECT_EQ(f.size(), 5 + dataBytes + 3);
        }
        EXPECT_EQ(Bytes(f.end() - 2, f.end()), (Bytes{0xAA, 0xAA}));
    }
}

// The printer is heard only where a run ends a 200-row block or the page.
TEST_F(PageCommands, BlockEndsAreAnswered) {
    struct Case {
        const char* what;
        int start, count;
        bool last;
        bool waits;  // the answer is read and the page status asked
    } const cases[] = {
        {"run ending on row 199", 190, 10, false, true},
        {"run ending on row 198", 190, 9, false, false},
        {"the page's last record", 190, 9, true, true},
    };
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x84) {
            const int end = (f[4] << 8 | f[5]) + f[6];
            return {{frame(0xD3, {static_cast<uint8_t>((end - 1) >> 8), static_cast<uint8_t>(end - 1), 0x01})}};
        }
        if (f[2] == 0xA3) return {{frame(0xA4, {0, 0, 0, 0, 0x01, 0x00, 0, 0})}};
        return {};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFrames();
        int errorRow = -1;
        EXPECT_TRUE(p.qvSetBlankRow(c.start, c.count, &errorRow, c.last));
        EXPECT_EQ(errorRow, -1);
        EXPECT_EQ(sent(0x84).size(), 1u);
        EXPECT_EQ(sent(0xA3).size(), c.waits ? 1u : 0u);
        // The frame answered without being waited for stays behind: read it away.
        if (!c.waits) p.receiveData();
    }
}

// Line noise that begins like a frame ("55 55 E0", its length byte impossible) in front of the
// printer's word at a block end: the word behind it is read, not the noise.
TEST_F(PageCommands, BlockAnswerBehindNoise) {
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x84) {
            const int end = (f[4] << 8 | f[5]) + f[6];
            Bytes noisy = {0x55, 0x55, 0xE0};
            const Bytes word = frame(0xD3, {static_cast<uint8_t>((end - 1) >> 8), static_cast<uint8_t>(end - 1), 0x01});
            noisy.insert(noisy.end(), word.begin(), word.end());
            return {{noisy}};
        }
        if (f[2] == 0xA3) return {{frame(0xA4, {0, 0, 0, 0, 0x01, 0x00, 0, 0})}};
        return {};
    });
    int errorRow = -1;
    EXPECT_TRUE(p.qvSetBlankRow(190, 10, &errorRow, false));
    EXPECT_EQ(errorRow, -1);
    EXPECT_EQ(sent(0xA3).size(), 1u);  // accepted: the page status is asked next
}

// A printer silent after a block is asked whether to go on, for the block's last row.
TEST_F(PageCommands, PauseQuestionAfterSilence) {
    platform::Clock::setTimeScale(0.05);
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x86) return {{frame(0xD3, {f[4], f[5], 0x01})}};
        return {};
    });
    int errorRow = -1;
    EXPECT_TRUE(p.qvSetBlankRow(150, 50, &errorRow, false));
    EXPECT_EQ(errorRow, -1);
    const auto asked = sent(0x86);
    ASSERT_GE(asked.size(), 1u);
    EXPECT_EQ(Bytes(asked[0].begin() + 3, asked[0].begin() + 7), (Bytes{0x03, 0x00, 0xC7, 0x01}));
    EXPECT_TRUE(sent(0xA3).empty());  // a go-on to the question is no block wait
}

// The printer's error answer at a block end: the print is ended first, then its status recorded.
TEST_F(PageCommands, ErrorAnswerAtABlockEnd) {
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0x85) return {{frame(0xDB, {0x02})}};
        return {{frame(static_cast<uint8_t>(f[2] + 1), {0x01})}};
    });
    int errorRow = -1;
    const uint8_t row[1] = {0xFF};
    EXPECT_FALSE(p.qvSetDataTransferMode(199, 8, 1, row, 1, &errorRow, false));
    const auto frames = sent();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][2], 0x85);
    EXPECT_EQ(frames[1][2], 0xF3);
    expectRecord(false, 2, "No paper");
}

TEST_F(PageCommands, PageStatus) {
    // An answer whose length is not 8 is no page status: asked again.
    int asked = 0;
    answer([&asked](const Bytes& f) -> std::vector<Piece> {
        if (f[2] != 0xA3) return {};
        if (asked++ == 0) return {{frame(0xA4, {0, 5, 0, 0, 1, 0, 0})}};
        return {{frame(0xA4, {0x01, 0x02, 3, 4, 0x05, 0x06, 0, 8})}};
    });
    cPrinterV3::PageStatus status{};
    EXPECT_TRUE(p.getPrinterPageStatus(status));
    EXPECT_EQ(status, (cPrinterV3::PageStatus{0x01, 0x02, 3, 4, 0x05, 0x06, 0, 8}));
    EXPECT_EQ(sent(0xA3).size(), 2u);

    // Three tries without an answer: the record filled with FF and code 22.
    platform::Clock::setTimeScale(0.05);
    answer({});
    clearFrames();
    EXPECT_FALSE(p.getPrinterPageStatus(status));
    EXPECT_EQ(status, (cPrinterV3::PageStatus{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(sent(0xA3).size(), 3u);
    expectRecord(false, 22, "printer command timeout!");
    EXPECT_TRUE(consoleHas("error:getPrinterPageStatus timeout!"));
}

TEST_F(PageCommands, HardwareInformation) {
    answer([](const Bytes& f) -> std::vector<Piece> {
        if (f[2] == 0xA5) return {{frame(0xA6, {0x02, 0x03, 0x01, 0x90, 0x00, 0x40})}};
        return {};
    });
    cPrinterV3::HardwareInfo hw;
    EXPECT_TRUE(p.getPrinterHardwareInfo(hw));
    EXPECT_EQ(hw.hwByte0, 2);
    EXPECT_EQ(hw.hwByte1, 3);
    EXPECT_EQ(hw.pageRowLimit, 400);
    EXPECT_EQ(hw.readyThreshold, 64);
    answer([](const Bytes& f) -> std::vector<Piece> { return {{frame(0x00, {f[2]})}}; });
    EXPECT_FALSE(p.getPrinterHardwareInfo(hw));
    expectRecord(false, -3, "no support!");
}

// A refused print start is final ("printer busy!"); a refused page start is tried 35 times; a
// page command told no support tries again.
TEST_F(PageCommands, Refusals) {
    acknowledgeAll(0);
    ASSERT_TRUE(p.startJob(0, 1));
    EXPECT_FALSE(p.qvSetPrintAllTime());
    expectRecord(false, 9, "printer busy!");
    EXPECT_EQ(sent(0x01).size(), 1u);

    platform::Clock::setTimeScale(0.02);
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.qvSetPagePrint());
    EXPECT_EQ(sent(0x03).size(), 35u);
    expectRecord(false, 22, "printer command timeout or refuse!");

    // The no-support frame is neither a refusal nor an acceptance to a page command, whatever its
    // data byte carries: each one costs a try, and after the last the command's own record.
    const struct {
        const char* what;
        bool (*call)(TestV3&);
        uint8_t command;
        size_t tries;
        const char* text;  // with code 22
    } noSupport[] = {
        {"print start", [](TestV3& q) { return q.qvSetPrintAllTime(); }, 0x01, 5, "printer command timeout!"},
        {"page start", [](TestV3& q) { return q.qvSetPagePrint(); }, 0x03, 35, "printer command timeout or refuse!"},
        {"page information", [](TestV3& q) { return q.setPageInfo(8, 8, 1); }, 0x13, 5,
         "printer command timeout or refuse!"},
        {"page end", [](TestV3& q) { return q.qvSetPageTerminal(); }, 0xE3, 10, "qvSetPageTerminal timeout!"},
        {"print end", [](TestV3& q) { return q.qvSetPrintTerminal(); }, 0xF3, 15, "qvSetPrintTerminal timeout!"},
    };
    for (const auto& c : noSupport) {
        for (const uint8_t data : {uint8_t{0x00}, uint8_t{0x01}, c.command}) {
            SCOPED_TRACE(std::string(c.what) + " told no support with data byte " + std::to_string(data));
            answer([data](const Bytes&) -> std::vector<Piece> { return {{frame(0x00, {data})}}; });
            LastError::set(true, 0, "no error!");
            clearFrames();
            EXPECT_FALSE(c.call(p));
            EXPECT_EQ(sent(c.command).size(), c.tries);
            expectRecord(false, 22, c.text);
        }
    }
}

// An error waiting in the record: nothing goes to the printer, and the record stays.
TEST_F(PageCommands, NothingIsSentWhileAnErrorIsPending) {
    acknowledgeAll();
    ASSERT_TRUE(p.startJob(0, 1));
    const uint8_t row[1] = {0};
    const std::function<bool()> calls[] = {
        [&] { return p.qvSetPrintAllTime(); },
        [&] { return p.qvSetPagePrint(); },
        [&] { return p.setPageInfo(10, 8, 1); },
        [&] { int e = -1; return p.qvSetBlankRow(0, 10, &e, false); },
        [&] { int e = -1; return p.qvSetDataTransferMode(0, 0, 1, row, 1, &e, true); },
        [&] { int e = -1; return p.qvAskAfterPause(0, nullptr, &e); },
        [&] { return p.qvSetPageTerminal(); },
        [&] { return p.qvSetPrintTerminal(); },
        [&] { cPrinterV3::PageStatus s{}; return p.getPrinterPageStatus(s); },
    };
    for (const auto& call : calls) {
        LastError::set(false, 2, "No paper");
        EXPECT_FALSE(call());
        expectRecord(false, 2, "No paper");
    }
    EXPECT_TRUE(sent().empty());
}
