// The third generation's configuration and service commands on a scripted printer: each
// argument gives the exact frame, or its console refusal with nothing sent; and how the single
// exchange judges the printer's answer.
#include <map>

#include "src/printer/V3/tests/ScriptedV3.h"

namespace {

// Adds nothing of its own: the printer p, the queued and scripted answers, the record of sent
// frames and the console capture used below are inherited from ScriptedV3.
class ConfigCommands : public ScriptedV3 {};

// One row of PrimitivesTable. The frame decides how the row runs: with a frame, a yes is queued
// beforehand and exactly one frame must go out; with none, nothing is queued and nothing may be
// sent.
struct PrimitiveCase {
    const char* what;
    // Takes the printer as an argument, so most rows need no capture. The rows that capture key or
    // longest do so by reference, which holds because both locals outlive the table.
    std::function<bool(cPrinterV3&)> call;
    std::vector<uint8_t> frame;  // the one frame sent (empty: none)
    bool result;
    // Null means that the console is not looked at for this row.
    const char* consoleLine;    // the refusal's line (null: none)
    // Also gives the success flag of the expected record: 0 expects success. It is independent of
    // result, as most refusals return false and leave the record at 0, "no error!".
    int code;                    // the record afterwards
    const char* text;
};

}  // namespace

// Frames written out from the frame layout and each command's fields (numbers big-endian).
TEST_F(ConfigCommands, PrimitivesTable) {
    // 32 hex digits for the 16 bytes of the key. The wrong keys are cut from it: 31 and 33 digits
    // miss the length on either side, while the one with a g keeps 32, so it gets past the length
    // check and fails on the digit.
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    // The longest name a frame carries: 1016 bytes, the frame exactly 1024 (an even number of
    // equal bytes leaves the check byte A0 ^ 03 ^ F8).
    const size_t longest = cPrinter::kMaxFrameSize - 8;
    // The eight bytes beside the name are two of 55, the command, two for the length, the check
    // byte and two of AA. The length 03 F8 is 3 * 256 + 248 = 1016; the short frames in the table
    // have a single length byte.
    std::vector<uint8_t> longestName = {0x55, 0x55, 0xA0, 0x03, 0xF8};
    longestName.insert(longestName.end(), longest, 'n');
    longestName.insert(longestName.end(), {0x5B, 0xAA, 0xAA});
    // The check byte is the XOR of command, length and data: print count 300 is 01 2C, and 15 ^ 02
    // ^ 01 ^ 2C = 3A. Version digits are packed two to a byte as hex, so V12.34 gives 12 34. A
    // position row puts six bytes before its data, so 1011 bytes make 1017, one more than the 1016
    // a frame carries. The refused update versions differ from the other refusals: they are
    // checked through the record, code 2, and not through a console line.
    const PrimitiveCase cases[] = {
        {"encode key", [&](cPrinterV3& p) { return p.qvSetEncodeKey(key); },
         {0x55, 0x55, 0x1C, 0x10, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
          0xEE, 0xFF, 0x0C, 0xAA, 0xAA},
         true, nullptr, 0, "no error!"},
        {"encode key of 31 digits", [&](cPrinterV3& p) { return p.qvSetEncodeKey(key.substr(1)); }, {}, false,
         "key must be 16 bit", 0, "no error!"},
        {"encode key of 33 digits", [&](cPrinterV3& p) { return p.qvSetEncodeKey(key + "0"); }, {}, false,
         "key must be 16 bit", 0, "no error!"},
        {"encode key with a g", [&](cPrinterV3& p) { return p.qvSetEncodeKey("g" + key.substr(1)); }, {}, false,
         "key must be hex", 0, "no error!"},
        {"hardware version V1.02", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V1.02"); },
         {0x55, 0x55, 0x29, 0x02, 0x01, 0x02, 0x28, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"hardware version v1.02", [](cPrinterV3& p) { return p.qvSetHardwareVersion("v1.02"); },
         {0x55, 0x55, 0x29, 0x02, 0x01, 0x02, 0x28, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"hardware version V12.34", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V12.34"); },
         {0x55, 0x55, 0x29, 0x02, 0x12, 0x34, 0x0D, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"hardware version 1.023", [](cPrinterV3& p) { return p.qvSetHardwareVersion("1.023"); }, {}, false,
         "Error hardware version format!", 0, "no error!"},
        {"hardware version V1.0", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V1.0"); }, {}, false,
         "Error hardware version format!", 0, "no error!"},
        {"hardware version V1.0g", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V1.0g"); }, {}, false,
         "Error hardware version format!", 0, "no error!"},
        {"serial number", [](cPrinterV3& p) { return p.qvSetSnCode("0102030405"); },
         {0x55, 0x55, 0x2A, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05, 0x2E, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"serial number of 8 digits", [](cPrinterV3& p) { return p.qvSetSnCode("01020304"); }, {}, false,
         "sn must be 5 bit", 0, "no error!"},
        {"serial number with a z", [](cPrinterV3& p) { return p.qvSetSnCode("010203040z"); }, {}, false,
         "sn must be hex", 0, "no error!"},
        {"sensor limits", [](cPrinterV3& p) { return p.qvSetModifySenserLimit(1, 2, 3); },
         {0x55, 0x55, 0x2B, 0x03, 0x01, 0x02, 0x03, 0x28, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"sensor type 3", [](cPrinterV3& p) { return p.qvSetModifySenserLimit(3, 2, 3); }, {}, false,
         "senser limit type must be 1 or 2,error value:\x03", 0, "no error!"},
        {"position row", [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 0, 1, "\xAB"); },
         {0x55, 0x55, 0x83, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xAB, 0x2E, 0xAA, 0xAA}, true, nullptr, 0,
         "no error!"},
        {"position column beyond 24 bits", [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 16777216, 1, "x"); },
         {}, false, "column must be 0~16777215", 0, "no error!"},
        {"position sent 256 times", [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 0, 256, "x"); }, {},
         false, "send times must be 1~255", 0, "no error!"},
        {"position without data", [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 0, 1, ""); }, {}, false,
         "printData  mustn't be 0 bit", 0, "no error!"},
        {"position data beyond a frame",
         [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 0, 1, std::string(1011, 'x')); }, {}, false,
         "printData too long", 0, "no error!"},
        {"print count", [](cPrinterV3& p) { return p.qvSetPrintCount(300); },
         {0x55, 0x55, 0x15, 0x02, 0x01, 0x2C, 0x3A, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"print count beyond 16 bits", [](cPrinterV3& p) { return p.qvSetPrintCount(65536); }, {}, false,
         "count must be 0~65535", 0, "no error!"},
        {"page height and width", [](cPrinterV3& p) { return p.qvSetPageHighWidth(300, 384); },
         {0x55, 0x55, 0x13, 0x04, 0x01, 0x2C, 0x01, 0x80, 0xBB, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"page height", [](cPrinterV3& p) { return p.qvSetPageHigh(300); },
         {0x55, 0x55, 0x13, 0x02, 0x01, 0x2C, 0x3C, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"page height beyond 16 bits", [](cPrinterV3& p) { return p.qvSetPageHigh(65536); }, {}, false,
         "height must be 0~65535", 0, "no error!"},
        {"wifi name", [](cPrinterV3& p) { return p.qvSetWifiSsid("net"); },
         {0x55, 0x55, 0xA0, 0x03, 0x6E, 0x65, 0x74, 0xDC, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"empty wifi name", [](cPrinterV3& p) { return p.qvSetWifiSsid(""); }, {}, false, "wifi name mustn't be 0 bit",
         0, "no error!"},
        {"wifi name at the frame limit", [&](cPrinterV3& p) { return p.qvSetWifiSsid(std::string(longest, 'n')); },
         longestName, true, nullptr, 0, "no error!"},
        {"wifi name beyond a frame", [&](cPrinterV3& p) { return p.qvSetWifiSsid(std::string(longest + 1, 'n')); }, {},
         false, "wifi name too long", 0, "no error!"},
        {"empty wifi password", [](cPrinterV3& p) { return p.qvSetWifiPassword(""); }, {}, false,
         "wifi password mustn't be 0 bit", 0, "no error!"},
        {"wifi password beyond a frame", [](cPrinterV3& p) { return p.qvSetWifiPassword(std::string(1017, 'p')); }, {},
         false, "wifi password too long", 0, "no error!"},
        {"motor drive", [](cPrinterV3& p) { return p.qvSetMotorDrive(); },
         {0x55, 0x55, 0x24, 0x01, 0x01, 0x24, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"update start 4.01", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("4.01"); },
         {0x55, 0x55, 0xF5, 0x02, 0x04, 0x01, 0xF2, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"update start 10.02", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("10.02"); },
         {0x55, 0x55, 0xF5, 0x02, 0x10, 0x02, 0xE5, 0xAA, 0xAA}, true, nullptr, 0, "no error!"},
        {"update start 401", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("401"); }, {}, false, nullptr, 2,
         "Error hardware version format!"},
        {"update start 4.0123", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("4.0123"); }, {}, false, nullptr, 2,
         "Error hardware version format!"},
        {"update start 4.0g", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("4.0g"); }, {}, false, nullptr, 2,
         "Error hardware version format!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One printer object serves the whole table, so the frames of the previous row have to go
        // before this row's are counted.
        clearFrames();
        // The record outlives a call. Without this reset a row expecting "no error!" would find
        // the text of an earlier row, and a row expecting code 2 could pass on the code left by
        // the one before it.
        LastError::set(true, 0, "no error!");
        // Status 2: neither 0 nor 1, and still a yes for the single exchange. (The page-size
        // commands take only 1.)
        if (!c.frame.empty()) {
            // The command byte follows the two 55 bytes of the head.
            const uint8_t command = c.frame[2];
            // The page size is answered with the next code, the service commands with + 0x10.
            const uint8_t code = static_cast<uint8_t>(command == 0x13 ? 0x14 : command == 0xF5 ? 0xF6 : command + 0x10);
            // Queued before the call, as the call waits for its answer before it returns.
            preload(frame(code, {uint8_t(command == 0x13 ? 0x01 : 0x02)}));
        }
        EXPECT_EQ(c.call(p), c.result);
        const auto frames = sent();
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty());
        } else {
            // Must stop the test on a wrong count, because the next line reads frames[0]. The
            // remaining rows are then not run.
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0], c.frame);
        }
        if (c.consoleLine) {
            EXPECT_TRUE(consoleHas(c.consoleLine));
        }
        // Checked for refused rows too: a console refusal must leave the record as it was reset
        // above.
        expectRecord(c.code == 0, c.code, c.text);
    }
}

// The single exchange: one try; the time-out records its command's text (the encode key none),
// a refusal is false (the hardware version records it), the no-support frame's data byte is
// judged as the status byte, an error frame is false with the printer's status recorded. The rows
// by position judge byte 4 of whatever came, the error frame's status byte too.
TEST_F(ConfigCommands, SingleExchangeOutcomes) {
    // A is a hex digit and the length is right, so the key passes the argument checks and the row
    // reaches the exchange.
    const std::string key(32, 'A');
    const auto positionRow = [](cPrinterV3& p) { return p.qvSetPostionTransferMode(0, 0, 1, "\xAB"); };
    // One row of SingleExchangeOutcomes. The name is more than a label: it is also the key by
    // which the row finds its command in the map below.
    struct Case {
        const char* what;
        std::function<bool(cPrinterV3&)> call;
        // -1 silence, -2 no-support frame carrying the command, -3 carrying 0, -4 error frame
        // carrying 3 (low voltage), -5 error frame carrying 0
        int status;
        // Not tied to the code: rows by position return true on the error frame carrying 3 while
        // the record says "Low voltage", since that frame is 55 55 DB 01 03 and its byte 4,
        // counted from 0, is not zero.
        bool result;
        int code;
        const char* text;
    } const cases[] = {
        {"motor drive silent", [](cPrinterV3& p) { return p.qvSetMotorDrive(); }, -1, false, 22,
         "qvSetMotorDrive timeout!"},
        {"print count silent", [](cPrinterV3& p) { return p.qvSetPrintCount(1); }, -1, false, 22,
         "printer command timeout or refuse!"},
        {"cancel silent", [](cPrinterV3& p) { return p.qvSetCanclePrint(); }, -1, false, 22, "qvSetCanclePrint timeout!"},
        {"encode key silent", [&](cPrinterV3& p) { return p.qvSetEncodeKey(key); }, -1, false, 0, "no error!"},
        {"test page refused", [](cPrinterV3& p) { return p.qvSetPrintTestPage(); }, 0, false, 0, "no error!"},
        {"hardware version refused", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V1.02"); }, 0, false, -1,
         "printer command refuse!"},
        {"disconnect accepted", [](cPrinterV3& p) { return p.qvSetDiscannnect(); }, 1, true, 0, "no error!"},
        {"paper feed told no support", [](cPrinterV3& p) { return p.qvSetAutoPaperDelivery(); }, -2, true, 0,
         "no error!"},
        {"paper feed told no support with 0", [](cPrinterV3& p) { return p.qvSetAutoPaperDelivery(); }, -3, false, 0,
         "no error!"},
        {"hardware version told no support with 0", [](cPrinterV3& p) { return p.qvSetHardwareVersion("V1.02"); }, -3,
         false, -1, "printer command refuse!"},
        {"update start refused", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("4.01"); }, 0, false, 5,
         "qvSetUpdateFirmware refuse!"},
        {"update start silent", [](cPrinterV3& p) { return p.qvSetUpdateFirmware("4.01"); }, -1, false, 6,
         "qvSetUpdateFirmware timeout!"},
        {"motor drive answered with an error frame", [](cPrinterV3& p) { return p.qvSetMotorDrive(); }, -4, false, 3,
         "Low voltage"},
        {"rows by position answered with an error frame", positionRow, -4, true, 3, "Low voltage"},
        {"rows by position answered with an error frame carrying 0", positionRow, -5, false, -1, "unknow error:0"},
        {"rows by position silent", positionRow, -1, false, 0, "no error!"},
        {"rows by position refused", positionRow, 0, false, 0, "no error!"},
    };
    // Has to be kept in step with the table above: each row's name appears here letter for letter,
    // and names must be unique, since a map keeps only one entry for a key.
    const std::map<std::string, uint8_t> commands = {
        {"motor drive silent", 0x24}, {"print count silent", 0x15}, {"cancel silent", 0xDA},
        {"encode key silent", 0x1C}, {"test page refused", 0x80}, {"hardware version refused", 0x29},
        {"disconnect accepted", 0xFE}, {"paper feed told no support", 0x25},
        {"paper feed told no support with 0", 0x25}, {"hardware version told no support with 0", 0x29},
        {"update start refused", 0xF5},
        {"update start silent", 0xF5},
        {"motor drive answered with an error frame", 0x24},
        {"rows by position answered with an error frame", 0x83},
        {"rows by position answered with an error frame carrying 0", 0x83},
        {"rows by position silent", 0x83},
        {"rows by position refused", 0x83}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clearFrames();
        // Several rows return false and still expect "no error!"; only a fresh record shows that
        // the call itself wrote nothing.
        LastError::set(true, 0, "no error!");
        // at() throws for a name the map lacks, so a new row without its command fails here
        // instead of running with command 0.
        const uint8_t command = commands.at(c.what);
        // Status -1 matches none of these conditions, so nothing is queued and the printer stays
        // silent.
        if (c.status == -2) preload(frame(0x00, {command}));
        if (c.status == -3) preload(frame(0x00, {0x00}));
        if (c.status == -4) preload(frame(0xDB, {0x03}));
        if (c.status == -5) preload(frame(0xDB, {0x00}));
        // The sum can pass one byte, and the cast keeps the low eight bits: disconnect is FE, FE +
        // 10 = 10E, so its answer code is 0E.
        const uint8_t code = static_cast<uint8_t>(command == 0xF5 ? 0xF6 : command + 0x10);
        // From 0 upwards the status is itself the data byte of the answer: 0 refuses, 1 accepts.
        if (c.status >= 0) preload(frame(code, {static_cast<uint8_t>(c.status)}));
        EXPECT_EQ(c.call(p), c.result);
        expectRecord(c.code == 0, c.code, c.text);
        // Holds for silence and refusal as well, which is what shows that the exchange does not
        // try again.
        EXPECT_EQ(sent().size(), 1u);
    }
}

// The page-size commands try five times; a refusal waits and tries again.
TEST_F(ConfigCommands, PageSizeTries) {
    // A scripted answer is needed here in place of a single queued one, because every try must get
    // its own refusal. The code is built from the frame received: 13 + 1 = 14, with status 0.
    answer([](const Bytes& f) { return std::vector<Piece>{{frame(static_cast<uint8_t>(f[2] + 1), {0x00})}}; });
    // Both sizes are within range, so the false comes from the printer's refusals and not from an
    // argument check.
    EXPECT_FALSE(p.qvSetPageHighWidth(10, 8));
    EXPECT_EQ(sent(0x13).size(), 5u);
    // Five refusals end in the same record as a time-out.
    expectRecord(false, 22, "printer command timeout or refuse!");
}

// The photocell reading is the answer as text up to its first zero byte, never past the buffer.
TEST_F(ConfigCommands, PhotocellReading) {
    // The x behind the zero byte is there to show that the text stops at the zero, not at the end
    // of the data.
    answer([](const Bytes&) { return std::vector<Piece>{{frame(0x60, {'P', 'C', ' ', '5', 0x00, 'x'})}}; });
    // Starts filled, so the comparison below also shows that the reading replaces the old text and
    // is not appended to it.
    std::string text = "old";
    EXPECT_TRUE(p.qvSetPhotocellData(&text));
    // The text begins with the frame's own head, 55 55, code 60 and length 06, and only then the
    // data. In the literal the escape \x06 ends at P, which is no hex digit.
    EXPECT_EQ(text, std::string("\x55\x55\x60\x06PC 5"));
    // A long answer without a zero byte: bounded by the reply buffer.
    answer([](const Bytes&) {
        // 600 letters A, so that neither the data nor the rest of the frame holds a zero byte that
        // could end the text early.
        Bytes data(600, 0x41);
        // The length 02 58 is 2 * 256 + 88 = 600. With head and tail the frame has 5 + 600 + 3 =
        // 608 bytes, and the reply buffer must not be larger than that for the size check below to
        // hold.
        Bytes f = {0x55, 0x55, 0x60, 0x02, 0x58};
        f.insert(f.end(), data.begin(), data.end());
        f.insert(f.end(), {0x3A, 0xAA, 0xAA});  // 60 ^ 02 ^ 58; the 600 data bytes cancel out
        return std::vector<Piece>{{f}};
    });
    EXPECT_TRUE(p.qvSetPhotocellData(&text));
    // Exactly the buffer's size: the text is cut there, though the frame goes on.
    EXPECT_EQ(text.size(), cPrinter::kReplyBufferSize);
}

// The status request takes only the status answer: ten others end it with the time-out record.
TEST_F(ConfigCommands, StatusRequest) {
    // A well-formed frame with a code the status request does not accept, given again for each
    // request.
    answer([](const Bytes&) { return std::vector<Piece>{{frame(0xDE, {1, 2, 3})}}; });
    unsigned char reply[cPrinter::kReplyBufferSize];
    EXPECT_FALSE(p.qvSetPrinterHighLevelInfo(1, reply));
    // Each answer that does not fit costs one of the ten requests, so the loop ends even when the
    // printer keeps talking.
    EXPECT_EQ(sent(0xDC).size(), 10u);
    expectRecord(false, -1, "qvSetPrinterHighLevelInfo timeout!");
    // The ten requests above would otherwise still be in the list that must be empty at the end.
    clearFrames();
    LastError::set(true, 0, "no error!");
    // Type 3 is just past the allowed 1 and 2. The scripted answer is still in place, so the empty
    // list below shows that the argument is refused before anything is sent.
    EXPECT_FALSE(p.qvSetPrinterHighLevelInfo(3, reply));
    EXPECT_TRUE(consoleHas("parameterType  must be 1 or 2"));
    EXPECT_TRUE(sent().empty());
}
