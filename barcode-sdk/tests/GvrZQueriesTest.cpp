// The GvrZ builder's queries, settings, control, downloads and RFID texts against the peer's
// GvrZ printer: each reply turned into its values, and replies the printer garbles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GvrZRig.h"

namespace bsdktest {
namespace {

// The record has to state its size, 56, before either call. The call's outcome is not looked at
// here, so cases that expect a code go through codeOf instead.
tagPrinterStatus statusOf(CommandMethord* b, bool extended = false) {
    tagPrinterStatus s{};
    s.size = 56;
    extended ? b->cmdGetPrinterStatusEX(&s) : b->cmdGetPrinterStatus(&s);
    return s;
}

TEST(GvrZQueries, HostStatus) {
    GvrZRig rig;
    struct Case {
        const char* what;
        int l1[12];
        int l2[11];
        uint32_t ready, paused, paperOut, headTooHot, headOpened, buffer, ribbon, busy;
    };
    const Case cases[] = {
        {"all clear", {30, 0, 0, 1245, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 1, 0, 0, 0, 0, 0, 0, 0},
        {"paused", {30, 0, 1, 1245, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 0, 1, 0, 0, 0, 0, 0, 0},
        {"paused 2: copied, not counted as 1", {30, 0, 2, 1245, 0, 0, 0, 0, 0, 0, 0, 0}, {0}, 1, 2, 0, 0, 0, 0, 0, 0},
        {"paper out, buffer full, busy", {30, 1, 0, 1245, 3, 1, 0, 0, 0, 0, 0, 0}, {0}, 0, 0, 1, 0, 0, 1, 0, 1},
        {"head too hot by L1[10]", {30, 0, 0, 1245, 0, 0, 0, 0, 0, 0, 1, 0}, {0}, 0, 0, 0, 1, 0, 0, 0, 0},
        {"head too hot by L1[11]", {30, 0, 0, 1245, 0, 0, 0, 0, 0, 0, 0, 1}, {0}, 0, 0, 0, 1, 0, 0, 0, 0},
        {"head open, ribbon out", {30, 0, 0, 1245, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 1}, 0, 0, 0, 0, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto l = rig.profile().lock();
            // Both arrays are overwritten in full, so no row depends on the one before it.
            std::copy(std::begin(c.l1), std::end(c.l1), rig.profile().state().l1);
            std::copy(std::begin(c.l2), std::end(c.l2), rig.profile().state().l2);
        }
        const tagPrinterStatus s = statusOf(rig.builder());
        EXPECT_EQ(s.size, 56u);
        EXPECT_EQ(s.ready, c.ready);
        EXPECT_EQ(s.paused, c.paused);
        EXPECT_EQ(s.paperOut, c.paperOut);
        EXPECT_EQ(s.headTooHot, c.headTooHot);
        EXPECT_EQ(s.headOpened, c.headOpened);
        EXPECT_EQ(s.receiveBufferFull, c.buffer);
        EXPECT_EQ(s.ribbonOut, c.ribbon);
        EXPECT_EQ(s.printerBusy, c.busy);
        // The host status sets none of these three fields, so one sum checks them together.
        EXPECT_EQ(s.cutterError + s.otherError + s.paperNearOut, 0u);
    }
    // A reply that is no status is no ready printer: code 17.
    {
        auto l = rig.profile().lock();
        rig.profile().state().malformed = true;
    }
    tagPrinterStatus s{};
    s.size = 56;
    EXPECT_EQ(codeOf([&] { rig.builder()->cmdGetPrinterStatus(&s); }), 17u);
    // The record was zero before the call, and the unreadable reply must not have set ready.
    EXPECT_EQ(s.ready, 0u);
    // A status text longer than its field is cut, never written past it.
    {
        auto l = rig.profile().lock();
        rig.profile().state().malformed = false;
        // The malformed flag has to be off again, or the query would fail with 17 before the long
        // text could be tested.
        rig.profile().state().l3 = std::string(400, 'T') + ",7";
    }
    s = tagPrinterStatus{};
    s.size = 56;
    EXPECT_EQ(codeOf([&] { rig.builder()->cmdGetPrinterStatus(&s); }), 0u);  // the text is cut, the status read
    EXPECT_EQ(s.size, 56u);
    // The head is still open from the last row of the table, so a 1 here shows that the values
    // were read although the text was cut.
    EXPECT_EQ(s.headOpened, 1u);
}

// The printer answers ~HQES with one byte of flags. The rows cover how that byte is decoded and
// what happens when the printer stays silent; silences is the number of requests it leaves
// unanswered.
TEST(GvrZQueries, ExtendedStatus) {
    GvrZRig rig;
    struct Case {
        const char* what;
        std::string reply;
        int silences;
        std::vector<uint32_t> flags;  // ready, paperNearOut, headTooHot, headOpened, otherError
        unsigned int code;
    };
    // A zero byte means ready and must be told apart from no reply, so it is built as a string of
    // length one; a plain literal holding only that byte would convert to an empty string. 0x0F
    // sets four error flags and leaves ready at 0. 0x40 is bit 6, above those four, and shows up
    // as otherError alone.
    const Case cases[] = {
        {"byte 0: ready", std::string(1, '\0'), 0, {1, 0, 0, 0, 0}, 0},
        {"empty first, then asked again", std::string(1, '\0'), 1, {1, 0, 0, 0, 0}, 0},
        {"bits 0 to 3", "\x0F", 0, {0, 1, 1, 1, 1}, 0},
        {"a high bit is another error", "\x40", 0, {0, 0, 0, 0, 1}, 0},
        {"silent twice: no status", "", 2, {}, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto l = rig.profile().lock();
            rig.profile().state().hqes = c.reply;
            rig.profile().state().hqesSilences = c.silences;
        }
        rig.clear();
        tagPrinterStatus s{};
        s.size = 56;
        s.reserved = 9;
        EXPECT_EQ(codeOf([&] { rig.builder()->cmdGetPrinterStatusEX(&s); }), c.code);
        int asked = 0;
        for (const auto& command : rig.profile().commands()) asked += command == "~HQES";
        // An immediate answer takes one request. One silence and two silences both take two, so
        // the builder repeats the question once and does not ask a third time.
        EXPECT_EQ(asked, c.silences == 0 ? 1 : 2);
        // After code 17 there is no answer to compare, and the row's list of flags is empty.
        if (c.code) continue;
        EXPECT_EQ(s.size, 56u);
        EXPECT_EQ(s.reserved, 0u);
        EXPECT_EQ((std::vector<uint32_t>{s.ready, s.paperNearOut, s.headTooHot, s.headOpened, s.otherError}), c.flags);
    }
}

// Each setting read and its conversion, and the codes a value outside the table gets.
TEST(GvrZQueries, SettingReads) {
    GvrZRig rig;
    // A row puts raw values into the printer's cells and names the read that converts them. Where
    // a code is expected, the value column is not compared.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, unsigned int>> cells;
        int (CommandMethord::*read)();
        int value;  // or the code in code
        unsigned int code;
    };
    // Speeds become tenths of an inch: 140 / 25.4 is 5.51, so 55. Resolutions drop the fraction:
    // 12 x 25.4 is 304.8 and gives 304, so rounding would break these rows. Tear and vertical
    // offsets use the top bit as a sign, so 0x8A is -10. The horizontal offset is a signed 16-bit
    // number with its sign turned: 0xFFF6 is -10 and becomes 10. The label length depends on cell
    // 0x1C, where 0 leads to cell 0x1E and 1 to cell 0x1B.
    const Case cases[] = {
        {"speed 127 mm/s is 50 tenths", {{"0x0f", 127}}, &CommandMethord::cmdGetPrintSpeed, 50, 0},
        {"speed 102 mm/s is 40 tenths", {{"0x0f", 102}}, &CommandMethord::cmdGetPrintSpeed, 40, 0},
        {"speed 140 mm/s rounds to 55", {{"0x0f", 140}}, &CommandMethord::cmdGetPrintSpeed, 55, 0},
        {"density", {{"12", 22}}, &CommandMethord::cmdGetPrintDensity, 22, 0},
        {"paper mode 0 is continuous (2)", {{"1C", 0}}, &CommandMethord::cmdGetPaperMode, 2, 0},
        {"paper mode 1 is black mark (3)", {{"1C", 1}}, &CommandMethord::cmdGetPaperMode, 3, 0},
        {"paper mode 2 is gap (1)", {{"1C", 2}}, &CommandMethord::cmdGetPaperMode, 1, 0},
        {"paper mode 3 is unknown", {{"1C", 3}}, &CommandMethord::cmdGetPaperMode, 0, 17},
        {"resolution 8 dots/mm", {{"0x18", 8}}, &CommandMethord::cmdGetResolution, 203, 0},
        {"resolution 12 dots/mm", {{"0x18", 12}}, &CommandMethord::cmdGetResolution, 304, 0},
        {"resolution 24 dots/mm", {{"0x18", 24}}, &CommandMethord::cmdGetResolution, 609, 0},
        {"sensor 0", {{"0x2B", 0}}, &CommandMethord::cmdGetSensorMode, 2, 0},
        {"sensor 1", {{"0x2B", 1}}, &CommandMethord::cmdGetSensorMode, 3, 0},
        {"label length of gap media", {{"0x1C", 0}, {"0x1E", 1200}}, &CommandMethord::cmdGetLabellength, 1200, 0},
        {"label length of continuous media", {{"0x1C", 1}, {"0x1B", 800}}, &CommandMethord::cmdGetLabellength, 800, 0},
        {"tear offset 0x85 is -5", {{"0x01", 0x85}}, &CommandMethord::cmdGetTearOffset, -5, 0},
        {"tear offset 0x05 is 5", {{"0x01", 0x05}}, &CommandMethord::cmdGetTearOffset, 5, 0},
        {"vertical offset, its own sign", {{"0x01", 0x8A}}, &CommandMethord::cmdGetPrintVerticalOffset, -10, 0},
        {"horizontal offset: minus a signed 16-bit value", {{"0x0C", 0xFFF6}},
         &CommandMethord::cmdGetPrintHorizontalOffset, 10, 0},
        {"horizontal offset 20", {{"0x0C", 20}}, &CommandMethord::cmdGetPrintHorizontalOffset, -20, 0},
        {"print mode 0 is rewind (3)", {{"0x1C", 0}}, &CommandMethord::cmdGetPrintMode, 3, 0},
        {"print mode 3 is cutter (4)", {{"0x1C", 3}}, &CommandMethord::cmdGetPrintMode, 4, 0},
        {"print mode 17 is unknown", {{"0x1C", 17}}, &CommandMethord::cmdGetPrintMode, 0, 17},
        {"method 0 direct", {{"0x0D", 0}}, &CommandMethord::cmdGetPrintMethod, 1, 0},
        {"method 1 transfer", {{"0x0D", 1}}, &CommandMethord::cmdGetPrintMethod, 2, 0},
        {"direction 1 turned", {{"0x48", 1}}, &CommandMethord::cmdGetPrintDirection, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            auto l = rig.profile().lock();
            // Cells from earlier rows stay in place, so a row must set each cell its own read
            // depends on. The label length rows therefore give the media cell as well as the
            // length cell.
            for (const auto& [cell, value] : c.cells) rig.profile().state().cells[cell] = value;
        }
        int value = 0;
        EXPECT_EQ(codeOf([&] { value = (rig.builder()->*c.read)(); }), c.code);
        if (!c.code) {
            EXPECT_EQ(value, c.value);
        }
    }
    // A garbled reply is no value: code 17, never an unset number.
    {
        auto l = rig.profile().lock();
        rig.profile().state().malformed = true;
    }
    // Cell 12 still holds 22 from the table, so there is a value to report; only the form of the
    // reply is wrong.
    EXPECT_EQ(codeOf([&] { rig.builder()->cmdGetPrintDensity(); }), 17u);
}

TEST(GvrZQueries, TextsListingsAndMemory) {
    GvrZRig rig;
    {
        auto l = rig.profile().lock();
        auto& s = rig.profile().state();
        s.files = {{"E:LABEL1.ZPL", "^XA^DFE:LABEL1.ZPL^FS^FO1,1^FN1^FS^XZ"},
                   {"R:ABC.GRF", "x"},
                   {"E:LOGO.BMP", "y"},
                   {"E:ARIAL.TTF", "z"},
                   {"E:SMALL.FNT", "w"}};
        s.name = std::string(300, 'N');  // longer than the 260-byte field
    }
    char text[260];
    rig.builder()->cmdGetPrinterName(text, sizeof text);
    // Of the 300 characters 259 arrive, because the last of the 260 bytes holds the terminator.
    EXPECT_EQ(std::string(text), std::string(259, 'N'));
    char small[128];
    rig.builder()->cmdGetFirmwareVersion(small, sizeof small);
    // At this level the texts keep the CR LF of the printer's reply, and a caller who wants the
    // bare text has to strip it.
    EXPECT_STREQ(small, "V2.31.7\r\n");
    rig.builder()->cmdGetSerialNumber(small, sizeof small);
    EXPECT_STREQ(small, "D816A0012345\r\n");

    unsigned int count = 0, bytes = 0;
    // A null destination of size 0 asks for the numbers only. Both .GRF and .BMP files count as
    // images, so there are two names and 2 x 260 = 520 bytes.
    rig.builder()->cmdGetImageFileName(nullptr, 0, &count, &bytes);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 520u);
    std::vector<char> names(520);
    rig.builder()->cmdGetImageFileName(names.data(), 520, &count, &bytes);
    // The names come in sorted order, so E:LOGO.BMP is first although R:ABC.GRF was entered before
    // it.
    EXPECT_STREQ(names.data(), "E:LOGO.BMP");
    EXPECT_STREQ(names.data() + 260, "R:ABC.GRF");
    rig.builder()->cmdGetFontFileName(names.data(), 520, &count, &bytes);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(names.data(), "E:ARIAL.TTF");
    EXPECT_STREQ(names.data() + 260, "E:SMALL.FNT");
    // A destination for one name takes one name, whatever the listing holds.
    std::vector<char> one(260 + 8, '#');
    rig.builder()->cmdGetFontFileName(one.data(), 260, &count, &bytes);
    // The count tells how many names exist, not how many were copied. The '#' bytes behind the
    // single slot show that the second name was not written past the destination.
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::string(one.data() + 260, 8), "########");
    rig.builder()->cmdGetFormatFileName(nullptr, 0, nullptr, &bytes);
    EXPECT_EQ(bytes, 260u);

    unsigned int length = 0;
    char content[256] = {};
    // The builder takes the name with its extension, whereas the query part of the printer appends
    // .ZPL to the name it is given.
    rig.builder()->cmdGetFormatFileContent("E:LABEL1.ZPL", content, sizeof content, &length, &bytes);
    EXPECT_STREQ(content, "^XA^DFE:LABEL1.ZPL^FS^FO1,1^FN1^FS^XZ");
    EXPECT_EQ(length, std::strlen(content));

    unsigned int flash = 0, ram = 0;
    rig.builder()->cmdGetRemainingMemory(&flash, &ram);
    EXPECT_EQ(flash, 6291456u);
    EXPECT_EQ(ram, 1536000u);
}

TEST(GvrZQueries, CountersAndSilence) {
    GvrZRig rig;
    EXPECT_EQ(rig.builder()->cmdGetPrintPcsNum(0), 0);
    rig.builder()->cmdSetLabelSize(100, 100);
    rig.builder()->cmdPrintLabels(2, 3);
    // Two labels with three copies each make the 6 expected below. The print command is looked for
    // first, so the counter is not asked before the printer has the job.
    rig.sentOnce("^PQ2,,3");
    EXPECT_EQ(rig.builder()->cmdGetPrintPcsNum(0), 6);
    // Counting with reports: each printed label makes the printer report unasked.
    rig.builder()->cmdStartingCounter(1);
    rig.sentOnce("~wn25@printpcs,s,a");
    rig.builder()->cmdPrintLabels(1, 1);
    int count = 0, second = 0;
    char flags[9] = {};
    EXPECT_EQ(rig.builder()->cmdReadCount(&count, &second, flags), 0);
    // The count continues from the 6 labels above instead of starting again with the new counting.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(second, 1);
    // The flags are the numbers 1 and 0, not the characters, so comparing them as text would stop
    // at the first zero. The vector compares all nine.
    EXPECT_EQ(std::vector<char>(flags, flags + 9), (std::vector<char>{1, 1, 0, 0, 0, 0, 0, 0, 0}));
    // No report: the read ends at the connection's read time-out with -1.
    rig.connection()->setReadTimeout(300);
    EXPECT_EQ(rig.builder()->cmdReadCount(&count, &second, flags), -1);
    // A report shorter than its fields.
    rig.peer().send(0, "\x02" "00012");
    // The report is written as two literals because a hex escape takes in the hex digits that
    // follow it; joined, the byte 2 and the digits 00012 would become one oversized character. An
    // incomplete report gives the same -1 as silence.
    EXPECT_EQ(rig.builder()->cmdReadCount(&count, &second, flags), -1);
    // Listening only: nothing is asked, nothing comes.
    rig.clear();
    // The printer's counter stands at 7, so 0 here means that no report was heard, not that
    // nothing was printed.
    EXPECT_EQ(rig.builder()->cmdGetPrintPcsNum(1), 0);
    EXPECT_TRUE(rig.profile().commands().empty());
}

TEST(GvrZSettings, TextsAndRefusals) {
    GvrZRig rig;
    // The return value and the bytes are checked separately, because some calls return 0 without
    // sending and one sends its text without returning 0.
    struct Case {
        const char* what;
        std::function<int(CommandMethord*)> call;
        int result;
        std::string bytes;
    };
    // Densities 45 and -1 both become 30, and tear offsets stop at 999 in either direction. The
    // counter looks at the low byte alone: 0x101 asks for reports, 0x100 does not. The slash in
    // E:/FONT is dropped, and the 7 in the download text is the number of data bytes. The sensor
    // mode returns 0 but sends nothing, while the RFID set-up is sent and returns 2. The 9 given
    // to the RFID write does not appear in its text.
    const Case cases[] = {
        {"defaults", [](auto b) { return b->cmdRestoreDefaults(); }, 0, "^XA^JUF^XZ\r\n"},
        {"delete", [](auto b) { return b->cmdDeleteFile("E:LOGO.BMP"); }, 0, "^XA^IDE:LOGO.BMP^XZ\r\n"},
        {"format flash", [](auto b) { return b->cmdFormatFlash(); }, 0, "^XA^JBE^XZ\r\n"},
        {"clock", [](auto b) { return b->cmdSetClock(12, 31, 2024, 23, 59, 58); }, 0, "^XA^ST12,31,2024,23,59,58^XZ\r\n"},
        {"speed", [](auto b) { return b->cmdSetPrintSpeed(4); }, 0, "^XA^PR4^XZ\r\n"},
        {"density 45 is 30", [](auto b) { return b->cmdSetDensity(45); }, 0, "~SD30\r\n"},
        {"density -1 is 30", [](auto b) { return b->cmdSetDensity(-1); }, 0, "~SD30\r\n"},
        {"density 12", [](auto b) { return b->cmdSetDensity(12); }, 0, "~SD12\r\n"},
        {"paper mode 3", [](auto b) { return b->cmdSetPaperMode(3); }, 0, "^XA^JSA^MNM^XZ\r\n"},
        {"paper mode 4: nothing", [](auto b) { return b->cmdSetPaperMode(4); }, 3, ""},
        {"tear offset 1500", [](auto b) { return b->cmdSetTearOffset(1500); }, 0, "~TA+999"},
        {"tear offset -2000", [](auto b) { return b->cmdSetTearOffset(-2000); }, 0, "~TA-999"},
        {"tear offset -45", [](auto b) { return b->cmdSetTearOffset(-45); }, 0, "~TA-045"},
        {"tear offset 7", [](auto b) { return b->cmdSetTearOffset(7); }, 0, "~TA+007"},
        {"print mode peel, transfer", [](auto b) { return b->cmdSetPrintPara(2, 2); }, 0, "^XA^MMP^MTT^XZ\r\n"},
        {"print mode 5: nothing", [](auto b) { return b->cmdSetPrintPara(5, 1); }, 3, ""},
        {"print method 0: nothing", [](auto b) { return b->cmdSetPrintPara(1, 0); }, 3, ""},
        {"label offset", [](auto b) { return b->cmdSetLabelOffset(12, 5); }, 0, "^XA^LS-12^LT5^XZ\r\n"},
        {"direction turned", [](auto b) { return b->cmdSetPrintDirection(2); }, 0, "^XA^POI^XZ\r\n"},
        {"direction 3: nothing", [](auto b) { return b->cmdSetPrintDirection(3); }, 3, ""},
        {"reference point", [](auto b) { return b->cmdSetReferencePoint(3, 4); }, 0, "^XA^LH3,4^XZ\r\n"},
        {"counter with reports", [](auto b) { return b->cmdStartingCounter(0x101); }, 0, "~wn25@printpcs,s,a"},
        {"counter, low byte 0", [](auto b) { return b->cmdStartingCounter(0x100); }, 0, "~wn25@printpcs,s"},
        {"counter stop", [](auto b) { return b->cmdStopCounting(); }, 0, "~wn25@printpcs,t"},
        {"sensor mode: empty", [](auto b) { return b->cmdSetSensorMode(1); }, 0, ""},
        {"PCX: not in the language", [](auto b) { return b->cmdDownloadPCX((const unsigned char*)"x", 1, "E:A"); }, 2, ""},
        {"TTF to C: refused", [](auto b) { return b->cmdDownloadTTF((const unsigned char*)"x", 1, "C:FONT"); }, 3, ""},
        {"TTF name too long", [](auto b) { return b->cmdDownloadTTF((const unsigned char*)"x", 1, "E:VERYLONGNAME"); }, 3,
         ""},
        {"TTF without a drive", [](auto b) { return b->cmdDownloadTTF((const unsigned char*)"x", 1, "FONT"); }, 3, ""},
        {"TTF empty", [](auto b) { return b->cmdDownloadTTF((const unsigned char*)"x", 0, "E:FONT"); }, 3, ""},
        {"TTF", [](auto b) { return b->cmdDownloadTTF((const unsigned char*)"TTFDATA", 7, "E:/FONT"); }, 0,
         "~DYE:FONT,b,T,7,,TTFDATA"},
        {"RFID log", [](auto b) { return b->cmdRfidLogData(); }, 0, "~HL"},
        {"RFID calibrate", [](auto b) { return b->cmdRfidCalibrateTransponderPosition("1", "2", "3", "4", 'A'); }, 0,
         "^XA^HR1,2,3,4,A^XZ"},
        {"RFID write", [](auto b) { return b->cmdRfidWriteFormat('W', 1, 2, 'H', "0123", 9); }, 0,
         "^RFW,W,1,2,H^FD0123^FS"},
        {"RFID retries", [](auto b) { return b->cmdRfidRetriesNum(5); }, 0, "^RR5"},
        {"RFID power", [](auto b) { return b->cmdRfidReadAndWritePowerLevel(10, 20); }, 0, "^RW10,20"},
        {"RFID verify", [](auto b) { return b->cmdRfidVerifyEncoding('Y'); }, 0, "^WVY"},
        {"RFID lock", [](auto b) { return b->cmdRfidLockOrUnlockTagMemory('U', 'L', 'O', 'P'); }, 0, "^RLM,U,L,O,P"},
        {"RFID blocks", [](auto b) { return b->cmdRfidLockMemorySectionPermanently(2, 3); }, 0, "^RLB,2,3"},
        {"RFID set-up: sent, answers 2", [](auto b) { return b->cmdRfidSetUpParameters(8, "F0", 1, 2, 'N', 'Y', 3); }, 2,
         "^RS8,F0,1,2,N,Y,,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.clear();
        EXPECT_EQ(c.call(rig.builder()), c.result);
        // The feed command is a marker behind the case. When a call sends nothing, "~PH" must be
        // the first thing to arrive; without it, an empty expectation could not be told from bytes
        // still on their way. Its three bytes are the 3 added to the length below.
        rig.builder()->cmdFeedLabel();
        EXPECT_EQ(rig.sent(c.bytes.size() + 3), c.bytes + "~PH");
    }
    // The control texts.
    const std::pair<int (CommandMethord::*)(), const char*> control[] = {
        {&CommandMethord::cmdCutPaper, "^XA^CN0^XZ\r\n"}, {&CommandMethord::cmdCalibrateMedia, "~JC"},
        {&CommandMethord::cmdRebootPrinter, "~JR"},       {&CommandMethord::cmdPrintSelfTest, "~WC"},
        {&CommandMethord::cmdPrintConfiguration, "~WC"}, {&CommandMethord::cmdPausePrinting, "~PP"},
        {&CommandMethord::cmdResumePrinting, "~PS"},      {&CommandMethord::cmdCancelAllJobs, "~JA"},
    };
    // None of these texts is empty, so each can be checked by its own length and no marker is
    // needed. The self test and the configuration print share the same command, ~WC.
    for (auto [op, text] : control) {
        rig.clear();
        EXPECT_EQ((rig.builder()->*op)(), 0);
        EXPECT_EQ(rig.sent(std::strlen(text)), text);
    }
}

}  // namespace
}  // namespace bsdktest
