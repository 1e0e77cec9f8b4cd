#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/printer/cPrinter.h"
#include "src/printer/tests/ScriptedPrinter.h"

using Bytes = std::vector<uint8_t>;
using Piece = ScriptedPrinter::Piece;

namespace {

const Bytes kConnected = ScriptedPrinter::frame(0xC2, {0x01});
// The exchange is judged here on its own: the probe command 0xE0 is answered only by 0xE1.
const AnswerRule kProbeAnswer{0xE1};

class ExchangePrinter : public cPrinter {
public:
    bool portOpen() const { return hasOpenPort(); }
    using cPrinter::setUnaskedReportCommand;
    using cPrinter::readUnaskedReports;
    using cPrinter::takeUnaskedReports;
};

// A connected printer object and its scripted printer; protocol waits run at a fifth.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Clock::setTimeScale(0.2);
        m_printer.setScript([](const Bytes& f) { return std::vector<Piece>{{f[2] == 0xC1 ? kConnected : Bytes{}}}; });
        LastError::set(true, 0, "no error!");
        ASSERT_TRUE(p.connectPrinter("", ScriptedPrinter::kPort));
        LastError::set(true, 0, "no error!");
    }
    void TearDown() override {
        p.closePrinterConnect();
        platform::Clock::setTimeScale(1.0);
    }
    // Every frame is answered with the given pieces.
    void answerWith(std::vector<Piece> pieces) {
        m_printer.setScript([pieces](const Bytes&) { return pieces; });
    }
    Bytes probe() const {
        const uint16_t word = 0x01E0;
        const uint8_t data = 0x07;
        Bytes f;
        return cPrinter::buildPacket(f, &word, &data, 1);
    }

    ScriptedPrinter m_printer;
    ExchangePrinter p;
};

}  // namespace

struct ExchangeCase {
    const char* name;
    std::vector<Piece> answer;
    int result;
    int code;  // of the record afterwards
    Bytes replyStart;
};

TEST_F(Exchange, AnswersAreJudged) {
    const Bytes good = ScriptedPrinter::frame(0xE1, {0x01});
    const Bytes lowVoltage = {0x55, 0x55, 0xDB, 0x01, 0x03, 0xD9, 0xAA, 0xAA};
    const Bytes noSupport = {0x55, 0x55, 0x00, 0x01, 0x00, 0x01, 0xAA, 0xAA};
    Bytes tailOfGood(good.begin() + 3, good.end());
    // Data 0A AA A0 reads "0AAAA0" in hex; the read must go on until the real tail comes.
    const Bytes tailLikeData = ScriptedPrinter::frame(0xE1, {0x0A, 0xAA, 0xA0});
    const std::pair<Bytes, Bytes> withTailLikeData = {Bytes(tailLikeData.begin(), tailLikeData.begin() + 7),
                                                      Bytes(tailLikeData.begin() + 7, tailLikeData.end())};
    const ExchangeCase cases[] = {
        {"normal reply", {{good}}, 0, 0, good},
        {"error frame after a good one", {{good}, {lowVoltage}}, 1, 3, good},
        {"no-support frame", {{noSupport}}, 5, 0, noSupport},
        {"silence", {}, 2, 0, {0, 0, 0, 0}},
        {"only a tail", {{{0xAA, 0xAA, 0x01}}}, 2, 0, {0, 0, 0, 0}},
        {"head without tail", {{{0x55, 0x55, 0xE1, 0x01}}}, 2, 0, {0, 0, 0, 0}},
        // Too short at first, the rest after the read time-out: found by the re-reads.
        {"split after two bytes", {{{0x55, 0x55}}, {Bytes(good.begin() + 2, good.end()), 30}}, 0, 0, good},
        {"split before the tail", {{Bytes(good.begin(), good.begin() + 3)}, {tailOfGood, 30}}, 0, 0, good},
        // Markers are bytes, not hex digits: 05 55 50 holds no head, 0A AA A0 no tail.
        {"head across byte borders", {{{0x05, 0x55, 0x50, 0xAA, 0xAA}}}, 2, 0, {0, 0, 0, 0}},
        {"tail across byte borders in the data", {{withTailLikeData.first}, {withTailLikeData.second, 30}}, 0, 0,
         tailLikeData},
    };
    for (const auto& c : cases) {
        answerWith(c.answer);
        LastError::set(true, 0, "no error!");
        unsigned char reply[cPrinter::kReplyBufferSize] = {};
        EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), c.result) << c.name;
        EXPECT_EQ(LastError::code(), c.code) << c.name;
        EXPECT_EQ(Bytes(reply, reply + c.replyStart.size()), c.replyStart) << c.name;
    }
    EXPECT_EQ(LastError::text(), "no error!");
    answerWith({{lowVoltage}});
    LastError::set(true, 0, "no error!");
    unsigned char reply[64] = {};
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 1);
    EXPECT_EQ(LastError::text(), "Low voltage");
}

// Bytes that were waiting before the command went out are read with its answer: an error frame
// among them counts.
TEST_F(Exchange, StaleBytesComeFirst) {
    const Bytes good = ScriptedPrinter::frame(0xE1, {0x01});
    answerWith({{good}});
    m_printer.sendNow(ScriptedPrinter::frame(0xDB, {0x02}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 1);
    EXPECT_EQ(LastError::text(), "No paper");

    LastError::set(true, 0, "no error!");
    m_printer.sendNow(ScriptedPrinter::frame(0xC2, {0x01}));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::memset(reply, 0, sizeof reply);
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 0);
    // A late answer of another command waiting in front is passed over: the caller sees its own.
    EXPECT_EQ(reply[2], 0xE1);
}

// Line noise ending in what looks like the head of a copy report (55 55 E0, then a length no
// report has) read together with the answer: the answer is still found, and the noise is not
// kept as a cut report that would swallow the next exchange's answer.
TEST_F(Exchange, NoiseWithAReportHeadBeforeTheAnswer) {
    p.setUnaskedReportCommand(0xE0);
    const Bytes good = ScriptedPrinter::frame(0xE1, {0x01});
    Bytes noisy = {0x55, 0x13, 0xAA, 0x00, 0x55, 0x55, 0xE0};
    noisy.insert(noisy.end(), good.begin(), good.end());
    for (const Bytes& answer : {noisy, good}) {
        answerWith({{answer}});
        unsigned char reply[cPrinter::kReplyBufferSize] = {};
        EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 0);
        EXPECT_EQ(Bytes(reply, reply + good.size()), good);
    }
    Bytes inbox;
    p.takeUnaskedReports(inbox);
    EXPECT_TRUE(inbox.empty());

    // A real report read with the answer still goes to the inbox.
    const Bytes report = ScriptedPrinter::frame(0xE0, {0x00, 0x02});
    Bytes withReport = report;
    withReport.insert(withReport.end(), good.begin(), good.end());
    answerWith({{withReport}});
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 0);
    EXPECT_EQ(Bytes(reply, reply + good.size()), good);
    p.takeUnaskedReports(inbox);
    EXPECT_EQ(inbox, report);
}

// A report whose first bytes came in the same read as the answer: the bytes after them complete
// it, never the answer's own (a copy report lost this way when the printer's write and the
// host's read met at the wrong moment).
TEST_F(Exchange, ReportCutBehindTheAnswerIsCompletedByItsOwnTail) {
    p.setUnaskedReportCommand(0xE0);
    const Bytes good = ScriptedPrinter::frame(0xE1, {0x01});
    const Bytes report = ScriptedPrinter::frame(0xE0, {0x00, 0x01});
    for (size_t cut : {3u, 4u, 6u}) {
        SCOPED_TRACE(cut);
        Bytes answerAndHead = good;
        answerAndHead.insert(answerAndHead.end(), report.begin(), report.begin() + static_cast<long>(cut));
        answerWith({{answerAndHead}});
        unsigned char reply[cPrinter::kReplyBufferSize] = {};
        EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 0);
        EXPECT_EQ(Bytes(reply, reply + good.size()), good);
        const Bytes tail(report.begin() + static_cast<long>(cut), report.end());
        m_printer.sendNow(tail);
        Bytes reports;
        for (int i = 0; i < 100 && reports.size() < report.size(); ++i)
            ASSERT_TRUE(p.readUnaskedReports(reports, report.size() - reports.size(), 50));
        EXPECT_EQ(reports, report);
    }
}

// A long answer fills only the caller's buffer; the judging still sees the error frame at its end.
TEST_F(Exchange, OversizeReplyStaysInTheBuffer) {
    Bytes flood = ScriptedPrinter::frame(0xE1, Bytes(200, 0x00));
    const Bytes error = ScriptedPrinter::frame(0xDB, {0x05});
    flood.insert(flood.end(), error.begin(), error.end());
    answerWith({{flood}});
    unsigned char reply[160];
    std::memset(reply, 0xEE, sizeof reply);
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 512, 50, kProbeAnswer), 1);
    EXPECT_EQ(LastError::text(), "Handle stop");
    EXPECT_EQ(Bytes(reply, reply + 3), (Bytes{0x55, 0x55, 0xE1}));
    for (size_t i = 128; i < sizeof reply; ++i) ASSERT_EQ(reply[i], 0xEE) << i;
}

TEST_F(Exchange, RefusedBeforeTouchingThePort) {
    const size_t before = m_printer.frameCount();
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    // A pending error stays and nothing is sent.
    LastError::set(false, 2, "No paper");
    EXPECT_EQ(p.qvPrintSendCommand(probe(), reply, 128, 50, kProbeAnswer), 1);
    EXPECT_TRUE(p.writeCommand(probe(), nullptr, 0, 50));  // the row sender tests the pending error itself
    EXPECT_EQ(LastError::code(), 2);
    // A frame beyond the 1024-byte limit (a wide bitmap row) is refused with a record.
    LastError::set(true, 0, "no error!");
    const Bytes row(1017, 0xFF);
    const uint16_t word = 0x0085;
    Bytes big;
    cPrinter::buildPacket(big, &word, row.data(), static_cast<int>(row.size()));
    EXPECT_EQ(big.size(), 1025u);
    EXPECT_EQ(p.qvPrintSendCommand(big, reply, 128, 50, kProbeAnswer), 1);
    EXPECT_EQ(LastError::text(), "frame too long!");
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.writeCommand(big, nullptr, 0, 50));
    EXPECT_EQ(LastError::code(), -1);
    // Only the writeCommand under the pending error went out: a frame written last arrives right
    // behind it (the line keeps the order), whenever the printer gets to read them.
    Bytes last = probe();
    last[4] = 0x08;  // another data byte (check byte aside: the scripted printer does not judge it)
    EXPECT_TRUE(p.writeCommand(last, nullptr, 0, 50));
    const auto frames = m_printer.frames();
    ASSERT_EQ(frames.size(), before + 2);
    EXPECT_EQ(frames[before], probe());
    EXPECT_EQ(frames[before + 1], last);
}

// A printer that stops taking bytes: the write that does not go out whole is a port failure.
TEST_F(Exchange, ShortWriteIsAPortFailure) {
    m_printer.stopReading();
    const Bytes row(1000, 0x11);
    const uint16_t word = 0x0085;
    Bytes f;
    cPrinter::buildPacket(f, &word, row.data(), static_cast<int>(row.size()));
    bool ok = true;
    for (int i = 0; i < 2000 && ok; ++i) ok = p.writeCommand(f, nullptr, 0, 20);
    ASSERT_FALSE(ok);
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_EQ(LastError::text(), "printer disconnect!");
    // The terminal may make a little room again as it moves bytes on; an exchange whose frame
    // still went out whole finds no answer (2). The first one that cannot write whole says so.
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    int r = cPrinter::kSendNoFrame;
    for (int i = 0; i < 50 && r == cPrinter::kSendNoFrame; ++i) {
        LastError::set(true, 0, "no error!");
        r = p.qvPrintSendCommand(f, reply, 128, 20, kProbeAnswer);
    }
    EXPECT_EQ(r, cPrinter::kSendPortFailed);
    EXPECT_EQ(LastError::code(), 23);
}

TEST_F(Exchange, ReadCommandTakesTheFirstBytesThatCome) {
    platform::Clock::setTimeScale(0.05);
    unsigned char reply[16];
    std::memset(reply, 0xEE, sizeof reply);
    EXPECT_EQ(p.readCommand(reply), 2);
    EXPECT_EQ(LastError::code(), 6);
    EXPECT_EQ(LastError::text(), "read data timeout!");

    const Bytes report = ScriptedPrinter::frame(0x92, Bytes(20, 0x64));
    m_printer.sendNow(report);
    EXPECT_EQ(p.readCommand(reply), 0);
    EXPECT_EQ(Bytes(reply, reply + 16), Bytes(report.begin(), report.begin() + 16));
}

// Reconnects (the port dropped and opened again) while another thread checks the port, as a
// selection does beside a status query: the port is closed only once its last user let go of
// it, and every check sees an open port or none (run it in the thread-sanitizer tree).
TEST_F(Exchange, ReconnectsBesideAPortCheck) {
    std::atomic<bool> done{false};
    std::atomic<int> checks{0};
    std::thread checker([&] {
        while (!done) {
            p.portOpen();
            ++checks;
        }
    });
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(p.closePrinterConnect());
        EXPECT_TRUE(p.connectPrinter("", ScriptedPrinter::kPort)) << i;
    }
    done = true;
    checker.join();
    EXPECT_GT(checks.load(), 0);
    EXPECT_TRUE(p.portOpen());
}

TEST(ExchangeWithoutPort, EveryUseIsAPortFailure) {
    cPrinter p;
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    const Bytes f = {0x55, 0x55, 0x01, 0x01, 0x01, 0x01, 0xAA, 0xAA};
    LastError::set(true, 0, "no error!");
    EXPECT_EQ(p.qvPrintSendCommand(f, reply, 128, 50, kProbeAnswer), 1);
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_EQ(LastError::text(), "printer disconnect!");
    EXPECT_EQ(p.qvPrintSendCommand(f, reply, 128, 50, kProbeAnswer), 1);  // pending now: left as it is
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.writeCommand(f, nullptr, 0, 50));
    EXPECT_EQ(LastError::code(), 23);
    LastError::set(true, 0, "no error!");
    EXPECT_EQ(p.readCommand(reply), 4);
    EXPECT_EQ(LastError::code(), 23);
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.qvSetConnect());
    EXPECT_EQ(LastError::code(), 23);
    LastError::set(true, 0, "no error!");
    EXPECT_FALSE(p.qvGetPrinterBasicInfo(1, reply));
    EXPECT_EQ(LastError::code(), 23);
    EXPECT_TRUE(p.closePrinterConnect());
}

// An error frame in a caller's own reply is mapped like one found by the exchange.
TEST(ExchangeReplies, CheckErrorReplyMapsTheStatus) {
    const unsigned char error[] = {0x55, 0x55, 0xDB, 0x01, 0x0F, 0xD5, 0xAA, 0xAA};
    const unsigned char good[] = {0x55, 0x55, 0xC2, 0x01, 0x0F, 0xCC, 0xAA, 0xAA};
    LastError::set(true, 0, "no error!");
    cPrinter::checkErrorReply(good);
    EXPECT_EQ(LastError::code(), 0);
    cPrinter::checkErrorReply(error);
    EXPECT_EQ(LastError::code(), 12);
    EXPECT_EQ(LastError::text(), "printer head loose");
}
