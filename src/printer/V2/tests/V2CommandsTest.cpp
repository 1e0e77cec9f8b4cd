// The second-generation command set against the simulator's generation-2 profile: the bytes of
// each command, and what each of the three exchange patterns makes of every exchange result.
#include <functional>
#include <vector>

#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

struct Vector {
    const char* what;
    std::function<bool(cPrinterV2&)> call;
    uint8_t command;
    Bytes data;
};

// Expected bytes from the command tables of this generation.
const Vector kVectors[] = {
    {"auto paper delivery", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); }, 0x25, {0x01}},
    {"motor drive", [](cPrinterV2& q) { return q.qvSetMotorDrive(); }, 0x24, {0x01}},
    {"cancel", [](cPrinterV2& q) { return q.qvSetCanclePrint(); }, 0xDA, {0x01}},
    {"disconnect", [](cPrinterV2& q) { return q.qvSetDiscannnect(); }, 0xFE, {0x01}},
    {"test page", [](cPrinterV2& q) { return q.qvSetPrintTestPage(); }, 0x80, {0x01}},
    {"page size", [](cPrinterV2& q) { return q.qvSetPageHighWidth(240, 384); }, 0x13, {0x00, 0xF0, 0x01, 0x80}},
    {"page height", [](cPrinterV2& q) { return q.qvSetPageHigh(240); }, 0x13, {0x00, 0xF0}},
    {"print count", [](cPrinterV2& q) { return q.qvSetPrintCount(300); }, 0x15, {0x01, 0x2C}},
    {"serial number", [](cPrinterV2& q) { return q.qvSetSnCode("0123456789"); }, 0x2A, {0x01, 0x23, 0x45, 0x67, 0x89}},
    {"key", [](cPrinterV2& q) { return q.qvSetEncodeKey("00112233445566778899aabbccddeeff"); }, 0x1C,
     {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}},
    {"hardware V1.02", [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.02"); }, 0x29, {0x01, 0x02}},
    {"hardware v12.34", [](cPrinterV2& q) { return q.qvSetHardwareVersion("v12.34"); }, 0x29, {0x12, 0x34}},
    {"sensor limit", [](cPrinterV2& q) { return q.qvSetModifySenserLimit(2, 7, 9); }, 0x2B, {0x02, 0x07, 0x09}},
    {"wifi name", [](cPrinterV2& q) { return q.qvSetWifiSsid("ab c"); }, 0xA0, {'a', 'b', ' ', 'c'}},
    {"wifi password", [](cPrinterV2& q) { return q.qvSetWifiPassword("pw"); }, 0xA1, {'p', 'w'}},
    {"position transfer", [](cPrinterV2& q) { return q.qvSetPostionTransferMode(5, 0x010203, 3, "\xAA\xBB"); }, 0x83,
     {0x00, 0x05, 0x01, 0x02, 0x03, 0x03, 0xAA, 0xBB}},
    {"pause question", [](cPrinterV2& q) {
         int resend = -1;
         return q.qvAskAfterPause(0x0123, nullptr, &resend) && resend == -1;
     }, 0x86, {0x01, 0x23, 0x01}},
    {"print start", [](cPrinterV2& q) { return q.qvSetPrintAllTime(); }, 0x01, {0x01}},
    {"page start", [](cPrinterV2& q) { return q.qvSetPagePrint(); }, 0x03, {0x01}},
    {"page end", [](cPrinterV2& q) { return q.qvSetPageTerminal(); }, 0xE3, {0x01}},
    {"print end", [](cPrinterV2& q) { return q.qvSetPrintTerminal(); }, 0xF3, {0x01}},
    // last: the announcement puts the printer in update mode
    {"update 1.02", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.02"); }, 0xF5, {0x01, 0x02}},
    {"update 1.2", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.2"); }, 0xF5, {0x12, 0x00}},
};

class V2Commands : public V2Bench {};

}  // namespace

// Each command goes out as its frame with exactly its data bytes, and the printer's yes is true.
TEST_F(V2Commands, FramesOnTheWire) {
    start();
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.what);
        if (v.command == 0xF5) start();
        sim->clearRecords();
        // The single exchange waits the shortest wait for its answer: one that a loaded machine
        // brings after the host's whole wait (answerLate) is rightly none to it. Asked again.
        bool ok = false;
        for (int i = 0; i < 5 && !ok; ++i) {
            resetRecord();
            HostCall call;
            ok = timed(call, [&] { return v.call(*p); });
            if (!answerLate(v.command, call)) break;
        }
        EXPECT_TRUE(ok);
        const auto frames = sim->frames(v.command);
        ASSERT_GE(frames.size(), 1u);
        EXPECT_EQ(frames.front().data, v.data);
    }
    // The single-byte frame and the handshake with its wake byte, byte for byte.
    start();
    ASSERT_TRUE(p->qvSetAutoPaperDelivery());
    EXPECT_EQ(sim->frames(0x25).front().raw, (Bytes{0x55, 0x55, 0x25, 0x01, 0x01, 0x25, 0xAA, 0xAA}));
    ASSERT_TRUE(p->qvSetConnect());
    EXPECT_EQ(sim->frames(0xC1).front().raw, (Bytes{0x55, 0x55, 0xC1, 0x01, 0x02, 0xC2, 0xAA, 0xAA}));
    EXPECT_EQ(sim->strayBytes(), Bytes{0x03});
}

// Bad arguments are refused with their line (or record) and nothing goes out.
TEST_F(V2Commands, BadArgumentsSendNothing) {
    struct Case {
        const char* what;
        std::function<bool(cPrinterV2&)> call;
        const char* line;  // null: a record instead
        int code = 2;
        const char* text = "Error hardware version format!";
    } const cases[] = {
        {"key not hex", [](cPrinterV2& q) { return q.qvSetEncodeKey(std::string(31, 'g')); }, "key must be hex"},
        {"key of 31", [](cPrinterV2& q) { return q.qvSetEncodeKey(std::string(31, 'a')); }, "key must be 16 bit"},
        {"key of 33", [](cPrinterV2& q) { return q.qvSetEncodeKey(std::string(33, 'a')); }, "key must be 16 bit"},
        {"sn not hex", [](cPrinterV2& q) { return q.qvSetSnCode("01234567zz"); }, "sn must be hex"},
        {"sn of 8", [](cPrinterV2& q) { return q.qvSetSnCode("01234567"); }, "sn must be 5 bit"},
        {"hardware 1.02", [](cPrinterV2& q) { return q.qvSetHardwareVersion("1.02"); }, "Error hardware version format!"},
        {"hardware V1.0", [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.0"); }, "Error hardware version format!"},
        {"hardware V1.0g", [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.0g"); },
         "Error hardware version format!"},
        {"sensor type 3", [](cPrinterV2& q) { return q.qvSetModifySenserLimit(3, 1, 1); },
         "senser limit type must be 1 or 2,error value:\x03"},
        {"wifi name", [](cPrinterV2& q) { return q.qvSetWifiSsid(""); }, "wifi name mustn't be 0 bit"},
        {"wifi password", [](cPrinterV2& q) { return q.qvSetWifiPassword(""); }, "wifi password mustn't be 0 bit"},
        {"position repeat", [](cPrinterV2& q) { return q.qvSetPostionTransferMode(0, 0, 0, "a"); },
         "send times must be > 1"},
        {"position data", [](cPrinterV2& q) { return q.qvSetPostionTransferMode(0, 0, 1, ""); },
         "printData  mustn't be 0 bit"},
        {"status type 3", [](cPrinterV2& q) {
             unsigned char reply[cPrinter::kReplyBufferSize] = {};
             return q.qvSetPrinterHighLevelInfo(3, reply);
         }, "parameterType  must be 1 or 2"},
        {"update 102", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("102"); }, nullptr},
        {"update 1.0234", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.0234"); }, nullptr},
        {"update 1.0x", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.0x"); }, nullptr},
        // Sizes and rows the frames cannot carry.
        {"page of 65536 rows", [](cPrinterV2& q) { return q.qvSetPageHighWidth(65536, 384); }, nullptr, 24,
         "page height out of range!"},
        {"page height 65536", [](cPrinterV2& q) { return q.qvSetPageHigh(65536); }, nullptr, 24,
         "page height out of range!"},
        {"page width 65536", [](cPrinterV2& q) { return q.qvSetPageHighWidth(8, 65536); }, nullptr, 24,
         "page height out of range!"},
        {"row longer than a frame", [](cPrinterV2& q) {
             const std::vector<unsigned char> row(cPrinter::kMaxRowBytes + 1, 0x5A);
             int resend = -1;
             return q.qvSetDataTransferMode(0, 0x000100, 1, row.data(), static_cast<int>(row.size()), &resend, true);
         }, nullptr, -1, "frame too long!"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        EXPECT_FALSE(c.call(*p));
        if (c.line)
            EXPECT_TRUE(consoleHas(c.line));
        else
            expectRecord(false, c.code, c.text);
    }
    EXPECT_TRUE(sim->frames().empty());
    // Without a port the status query records the disconnect.
    p->closePrinterConnect();
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    resetRecord();
    EXPECT_FALSE(p->qvSetPrinterHighLevelInfo(1, reply));
    expectRecord(false, 23, "printer disconnect!");
}

// What each pattern makes of a refusal, silence, an error answer, a lost port and the
// no-support answer carrying 0 (a refusal: its data byte is judged as the status byte).
TEST_F(V2Commands, ExchangeResultsPerPattern) {
    struct Case {
        const char* what;
        const char* fault;
        std::function<bool(cPrinterV2&)> call;
        int code;  // 0: the record stays "no error!"
        const char* text;
        uint8_t command;
        size_t frames;
        bool thenWorks = false;  // a garbled answer: the next exchange must be answered as usual
    } const cases[] = {
        // single exchange
        {"single refused", "refuse:25:1", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); }, 0, "no error!", 0x25, 1},
        {"single silent", "silence:25:1", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); }, 22,
         "qvSetAutoPaperDelivery timeout!", 0x25, 1},
        {"single told no support with 0", "nosupport:25:1:0", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); },
         0, "no error!", 0x25, 1},
        {"single error answer", "error:25:1:2", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); }, 2,
         "No paper", 0x25, 1},
        {"hardware refused", "refuse:29:1", [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.02"); }, -1,
         "printer command refuse!", 0x29, 1},
        {"update refused", "refuse:f5:1", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.02"); }, 5,
         "qvSetUpdateFirmware refuse!", 0xF5, 1},
        {"update silent", "silence:f5:1", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.02"); }, 6,
         "qvSetUpdateFirmware timeout!", 0xF5, 1},
        {"update told no support with 0", "nosupport:f5:1:0", [](cPrinterV2& q) { return q.qvSetUpdateFirmware("1.02"); },
         5, "qvSetUpdateFirmware refuse!", 0xF5, 1},
        // retried exchange
        {"print start refused", "refuse:01:1", [](cPrinterV2& q) { return q.qvSetPrintAllTime(); }, 9, "printer busy!",
         0x01, 1},
        {"print start silent", "silence:01:5", [](cPrinterV2& q) { return q.qvSetPrintAllTime(); }, 22,
         "printer command timeout!", 0x01, 5},
        {"print start told no support with 0", "nosupport:01:1:0", [](cPrinterV2& q) { return q.qvSetPrintAllTime(); },
         9, "printer busy!", 0x01, 1},
        {"page start refused twice", "refuse:03:2", [](cPrinterV2& q) { return q.qvSetPagePrint(); }, 0, "no error!",
         0x03, 3},
        {"page size error answer", "error:13:1:1", [](cPrinterV2& q) { return q.qvSetPageHighWidth(10, 8); }, 1,
         "Box open", 0x13, 1},
        {"page end silent", "silence:e3:10", [](cPrinterV2& q) { return q.qvSetPageTerminal(); }, 22,
         "qvSetPageTerminal timeout!", 0xE3, 10},
        {"handshake not supported", "nosupport:c1:5", [](cPrinterV2& q) { return q.qvSetConnect(); }, 22,
         "printer command timeout or refuse!", 0xC1, 5},
        // The status request takes only its 0xDD: the no-support answer is asked again.
        {"status never supported", "nosupport:dc:10", [](cPrinterV2& q) {
             unsigned char reply[cPrinter::kReplyBufferSize] = {};
             return q.qvSetPrinterHighLevelInfo(1, reply);
         }, -1, "qvSetPrinterHighLevelInfo timeout!", 0xDC, 10},
        // Garbled answers (the right answer of 0x25 is 55 55 35 01 01 35 AA AA): no tail, cut
        // short, a frame too short to hold its status byte (whose place holds the check byte),
        // and line noise before the head, which must not move the status byte.
        {"single answer with a wrong tail", "answer:25:1:55 55 35 01 01 35 AB AB",
         [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); }, 22, "qvSetAutoPaperDelivery timeout!", 0x25, 1,
         true},
        {"single answer cut short", "answer:25:1:55 55 35 01", [](cPrinterV2& q) { return q.qvSetAutoPaperDelivery(); },
         22, "qvSetAutoPaperDelivery timeout!", 0x25, 1, true},
        {"single answer without its status", "answer:29:1:55 55 39 00 39 AA AA",
         [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.02"); }, 22, "qvSetHardwareVersion timeout!", 0x29, 1,
         true},
        {"single answer of head and tail only", "answer:29:1:55 55 39 AA AA",
         [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.02"); }, 22, "qvSetHardwareVersion timeout!", 0x29, 1,
         true},
        {"noise before a single refusal", "answer:29:1:01 55 55 39 01 00 38 AA AA",
         [](cPrinterV2& q) { return q.qvSetHardwareVersion("V1.02"); }, -1, "printer command refuse!", 0x29, 1, true},
        {"print start answers cut short", "answer:01:5:55 55 02 01", [](cPrinterV2& q) { return q.qvSetPrintAllTime(); },
         22, "printer command timeout!", 0x01, 5, true},
        {"print start answers without status", "answer:01:5:55 55 02 00 02 AA AA",
         [](cPrinterV2& q) { return q.qvSetPrintAllTime(); }, 22, "printer command timeout!", 0x01, 5, true},
        {"noise before a print start refusal", "answer:01:1:00 55 55 02 01 00 03 AA AA",
         [](cPrinterV2& q) { return q.qvSetPrintAllTime(); }, 9, "printer busy!", 0x01, 1, true},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        // A case answered in time: an answer a loaded machine brings after the host's whole wait
        // (answerLate) is rightly none to the host. Such a run, and only such, is made again.
        const bool answered = std::string(c.text).find("timeout") == std::string::npos;
        for (int i = 0; i < 5; ++i) {
            sim->clearRecords();
            sim->clearFaults();
            inject(c.fault);
            resetRecord();
            HostCall call;
            ok = timed(call, [&] { return c.call(*p); });
            if (!answered || !answerLate(c.command, call)) break;
        }
        EXPECT_EQ(ok, std::string(c.what) == "page start refused twice");
        if (c.code == 0)
            expectRecord(true, 0, c.text);
        else
            expectRecord(false, c.code, c.text);
        EXPECT_EQ(sent(c.command), c.frames);
        if (c.thenWorks) {
            sim->clearFaults();
            resetRecord();
            EXPECT_TRUE(p->qvSetMotorDrive() || p->qvSetMotorDrive()) << "the exchange after the garbled answer";
        }
    }
}

// The handshake counts only a C2 answer with generation 1 or 2 and leaves "no error!"; the
// pending error stops the retried commands and the row senders before anything is sent.
TEST_F(V2Commands, HandshakeAndPendingErrors) {
    start();
    sim->updateProfile([](qvsim::SimProfile& s) { s.protocol = 3; });
    p->closePrinterConnect();
    resetRecord();
    EXPECT_FALSE(p->connectPrinter("", kCom));
    expectRecord(false, 22, "printer command timeout or refuse!");
    EXPECT_FALSE(p->isPortOpen());

    start();
    LastError::set(false, 5, "Handle stop");
    int resend = -1;
    const unsigned char row[2] = {0xFF, 0x00};
    EXPECT_FALSE(p->qvSetPrintAllTime());
    EXPECT_FALSE(p->qvSetPagePrint());
    EXPECT_FALSE(p->qvSetPageHighWidth(8, 16));
    EXPECT_FALSE(p->qvSetPageTerminal());
    EXPECT_FALSE(p->qvSetDataTransferMode(0, 0x080000, 1, row, 2, &resend, false));
    EXPECT_FALSE(p->qvSetBlankRow(0, 1, &resend, false));
    EXPECT_FALSE(p->qvAskAfterPause(10, nullptr, &resend));
    EXPECT_FALSE(p->qvSetAutoPaperDelivery());
    EXPECT_FALSE(p->setPrintSpeed(2));
    EXPECT_FALSE(p->setPrintDensity(2));
    EXPECT_TRUE(consoleHas("printer is in error status!"));
    EXPECT_TRUE(consoleHas("error:qvSetAutoPaperDelivery->qvPrintSendCommand error!"));
    expectRecord(false, 5, "Handle stop");
    EXPECT_TRUE(sim->frames().empty());
    // A port that goes away in the middle of the line: the exchange's disconnect record.
    sim->stop();
    resetRecord();
    EXPECT_FALSE(p->qvSetMotorDrive());
    expectRecord(false, 23, "printer disconnect!");
}
