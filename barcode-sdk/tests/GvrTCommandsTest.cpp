// The GvrT builder against the peer: the exact lines of every operation, its density levels,
// and the replies it reads (ESC "!S" status, "~!A" memory, "~!F" listings).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LanguageCases.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

using namespace std::string_literals;

// Checks one label language in both directions on a bench that has a peer at its far end. For
// output, a test hands run a table whose rows hold a name, a builder call, the expected return
// code and the expected text. For input, it queues a reply under the request's exact text with
// answerOnce, makes the call, and compares what was parsed from that reply. The reply has to be
// queued before the call that asks for it.
struct GvrT : LanguageBench {
    GvrT() : LanguageBench(LANGUAGE_GvrT, "AUTODETECT\r\n") {}
};

// The rows pin how arguments change on their way out. A box is given as width and height but sent
// with its far corner: 10 + 100 and 20 + 50 give 110,70. The text sizes 2, 1 go out as 1,2, and a
// triangle becomes three DIAGONAL lines, one per side.
TEST(GvrTCommands, LabelLines) {
    GvrT t;
    // One byte per row and two rows, sent raw behind the BITMAP header. Neither byte is zero,
    // because the expected text is a plain literal and would end at a NUL.
    const unsigned char raster[2] = {0x0F, 0xF0};
    // An empty text alone does not mean a refusal, so the return code has to tell the cases apart:
    // an empty stored format returns 0, a stored graphic that is neither PCX nor BMP returns 2,
    // and zero sets return 3.
    t.run({
        {"size", [](auto b) { return b->cmdSetLabelSize(400, 240); }, 0, "SIZE 400 dot,240 dot\r\n"},
        {"clear", [](auto b) { return b->cmdClearPrintBuffer(); }, 0, "CLS\r\n"},
        {"text turned 90", [](auto b) { return b->cmdPrintText(10, 20, "3", "Hi", 2, 90, 2, 1, 0); }, 0,
         "TEXT 10,20,\"3\",90,1,2,0,\"Hi\"\r\n"},
        {"Code 128", [](auto b) { return b->cmdPrintBarcode1D(10, 20, 1, 0, "ABC", 3, 80, 1, 2, 4); }, 0,
         "BARCODE 10,20,\"128\",80,1,0,2,4,\"ABC\"\r\n"},
        {"Interleaved 2 of 5", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 7, 180, "12", 2, 9, 0, 3, 6); }, 0,
         "BARCODE 1,2,\"25C\",9,0,180,3,6,\"12\"\r\n"},
        {"type 0 has no name", [](auto b) { return b->cmdPrintBarcode1D(1, 1, 0, 0, "1", 1, 9, 0, 2, 4); }, 0,
         "BARCODE 1,1,\"\",9,0,0,2,4,\"1\"\r\n"},
        {"PDF417", [](auto b) { return b->cmdPrintBarcodePDF417(10, 20, 0, "P", 1, 3, 6, 2, 4, 5); }, 0,
         "PDF417 10,20,9999,9999,0,E3,W2,H6,R4,C5,\"P\"\r\n"},
        {"QR code", [](auto b) { return b->cmdPrintBarcodeQR(10, 20, 90, "HELLO", 5, 'M', 4, 2); }, 0,
         "QRCODE 10,20,M,4,A,90,M2,\"HELLO\"\r\n"},
        {"Data Matrix: no comma before the data",
         [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 2, 90, "DM", 2, 10, 10, 5); }, 0,
         "DMATRIX 1,2,0,0,X5,R90,10,10\"DM\"\r\n"},
        {"picture: no line end", [&](auto b) { return b->cmdPrintImage(5, 6, 1, 2, raster); }, 0,
         "BITMAP 5,6,1,2,1,\x0F\xF0"},
        {"stored PCX", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO.PCX"); }, 0, "PUTPCX 1,2,\"LOGO.PCX\"\r\n"},
        {"stored BMP", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO.BMP"); }, 0, "PUTBMP 1,2,\"LOGO.BMP\"\r\n"},
        {"stored graphic of another kind", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO.GRF"); }, 2, ""},
        {"box", [](auto b) { return b->cmdPrintRectangle(10, 20, 100, 50, 3); }, 0, "BOX 10,20,110,70,3\r\n"},
        {"ellipse", [](auto b) { return b->cmdPrintEllipse(1, 2, 30, 40, 5); }, 0, "ELLIPSE 1,2,30,40,5\r\n"},
        {"line", [](auto b) { return b->cmdPrintLine(300, 40, 100, 60, 2); }, 0, "DIAGONAL 300,40,100,60,2\r\n"},
        {"triangle", [](auto b) { return b->cmdPrintTriangle(0, 0, 10, 0, 0, 10, 1); }, 0,
         "DIAGONAL 0,0,10,0,1\r\nDIAGONAL 0,0,0,10,1\r\nDIAGONAL 10,0,0,10,1\r\n"},
        {"code page 1252", [](auto b) { return b->cmdSelectPrinterCodepage(-65288); }, 0, "CODEPAGE 1252\r\n"},
        {"code page UTF-8", [](auto b) { return b->cmdSelectPrinterCodepage(-65282); }, 0, "CODEPAGE UTF-8\r\n"},
        {"code page 437 prints as 850", [](auto b) { return b->cmdSelectPrinterCodepage(-65281); }, 0, "CODEPAGE 850\r\n"},
        {"code page 1256: none", [](auto b) { return b->cmdSelectPrinterCodepage(-65292); }, 2, ""},
        {"print without copies", [](auto b) { return b->cmdPrintLabels(2, 0); }, 0, "PRINT 2\r\n"},
        {"print with copies", [](auto b) { return b->cmdPrintLabels(2, 3); }, 0, "PRINT 2,3\r\n"},
        {"print no sets", [](auto b) { return b->cmdPrintLabels(0, 3); }, 3, ""},
        {"stored format: empty", [](auto b) { return b->cmdPrintStoredFormat("L", nullptr, 0); }, 0, ""},
        {"no end of format", [](auto b) { return b->cmdEndFormat(); }, 2, ""},
    });
    // The 11 x 11 symbol stays out of the table because its refusal is read through codeOf, not
    // from the call's return value. Starting at 0 makes the last check fail if the callback never
    // runs.
    unsigned int code = 0;
    EXPECT_EQ(t.bytes([&](CommandMethord* b) {
        // The comma operator stores the code first and then returns 0, so the callback itself
        // reports success and the refusal shows only in code.
        return code = codeOf([&] { b->cmdPrintBarcodeDMATRIX(1, 2, 0, "D", 1, 11, 11, 5); }), 0;
    }), "");
    EXPECT_EQ(code, 2u);
}

// Many settings are mapped rather than passed on: density 13 becomes level 8, and directions 1 and
// 2 become 0 and 1. The two arguments of cmdSetPrintPara each bring their own line, and a value
// without a line is left out, so 2, 0 sends only PEEL and 9, 9 sends nothing yet returns 0.
TEST(GvrTCommands, SettingsControlAndDownloads) {
    GvrT t;
    // A PCX header takes 128 bytes, so this is a header and two bytes of data; the size sent, 130,
    // counts both. The rows capture the string by reference, so it must outlive the run call.
    std::string pcx(130, '\0');
    // In the PCX format byte 0 is the 0x0A mark, byte 3 the bits per pixel and byte 65 the number
    // of colour planes, which makes this a one-bit picture.
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    t.run({
        {"speed", [](auto b) { return b->cmdSetPrintSpeed(4); }, 0, "SPEED 4\r\n"},
        {"density 13", [](auto b) { return b->cmdSetDensity(13); }, 0, "DENSITY 8\r\n"},
        {"density 17", [](auto b) { return b->cmdSetDensity(17); }, 0, "DENSITY 11\r\n"},
        {"paper 1", [](auto b) { return b->cmdSetPaperMode(1); }, 0, "GAP 2 mm,0\r\n"},
        {"paper 2", [](auto b) { return b->cmdSetPaperMode(2); }, 0, "GAP 0,0\r\n"},
        {"paper 3", [](auto b) { return b->cmdSetPaperMode(3); }, 0, "BLINE 2 mm,0\r\n"},
        {"paper 4: empty", [](auto b) { return b->cmdSetPaperMode(4); }, 0, ""},
        {"tear, ribbon on", [](auto b) { return b->cmdSetPrintPara(1, 2); }, 0, "SET TEAR ON\r\nSET RIBBON ON\r\n"},
        {"cutter, ribbon off", [](auto b) { return b->cmdSetPrintPara(4, 1); }, 0, "SET CUTTER BATCH\r\nSET RIBBON OFF\r\n"},
        {"peel only", [](auto b) { return b->cmdSetPrintPara(2, 0); }, 0, "SET PEEL ON\r\n"},
        {"neither", [](auto b) { return b->cmdSetPrintPara(9, 9); }, 0, ""},
        {"direction 1", [](auto b) { return b->cmdSetPrintDirection(1); }, 0, "DIRECTION 0\r\n"},
        {"direction 2", [](auto b) { return b->cmdSetPrintDirection(2); }, 0, "DIRECTION 1\r\n"},
        {"tear offset", [](auto b) { return b->cmdSetTearOffset(-3); }, 0, "OFFSET -3 dot\r\n"},
        {"reference point", [](auto b) { return b->cmdSetReferencePoint(5, 6); }, 0, "REFERENCE 5,6\r\n"},
        {"clock: year first", [](auto b) { return b->cmdSetClock(12, 31, 2026, 23, 59, 58); }, 0,
         "@YEAR = \"2026\"\r\n@MONTH = \"12\"\r\n@DATE = \"31\"\r\n@HOUR = \"23\"\r\n@MINUTE = \"59\"\r\n@SECOND = \"58\"\r\n"},
        {"restore defaults", [](auto b) { return b->cmdRestoreDefaults(); }, 0, "INITIALPRINTER\r\n"},
        {"delete from flash", [](auto b) { return b->cmdDeleteFile("F,LOGO.BMP"); }, 0, "KILL F,LOGO.BMP\r\n"},
        {"delete", [](auto b) { return b->cmdDeleteFile("LOGO.BMP"); }, 0, "KILL \"LOGO.BMP\"\r\n"},
        {"format flash", [](auto b) { return b->cmdFormatFlash(); }, 0, "KILL \"*\"\r\nKILL F,\"*\"\r\n"},
        {"feed", [](auto b) { return b->cmdFeedLabel(); }, 0, "\x1b!F\r\n"},
        {"cut", [](auto b) { return b->cmdCutPaper(); }, 0, "CUT\r\n"},
        {"reboot", [](auto b) { return b->cmdRebootPrinter(); }, 0, "\x1b!C\r\n"},
        {"self test", [](auto b) { return b->cmdPrintSelfTest(); }, 0, "SELFTEST\r\n"},
        {"PCX", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "E:/LOGO"); }, 0, "~DYE:LOGO,B,X,130,," + pcx},
        {"PCX to drive C", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "C:/LOGO"); }, 3, ""},
        {"PCX without a drive", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "LOGO"); }, 3, ""},
        {"font", [](auto b) { return b->cmdDownloadTTF(u("TTF"), 3, "E:/FONT"); }, 0, "~DYE:FONT,b,T,3,,TTF"},
        {"no label offset", [](auto b) { return b->cmdSetLabelOffset(1, 2); }, 2, ""},
        {"no sensor mode", [](auto b) { return b->cmdSetSensorMode(2); }, 2, ""},
        {"pause: empty", [](auto b) { return b->cmdPausePrinting(); }, 0, ""},
    });
}

TEST(GvrTCommands, DensityLevels) {
    GvrT t;
    // The level table of the language; above 30 (and -1, taken unsigned) the top level 15.
    const int levels[32] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 10, 11, 11, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15};
    // The index is the density asked for and the entry is the level sent. Entries 13 and 17 hold 8
    // and 11, the same values as the two density rows of the settings test, so a changed level
    // must be changed in both places.
    t.expectDensityLevels(levels, "DENSITY ");
}

TEST(GvrTReplies, Status) {
    GvrT t;
    struct Case {
        std::string reply;
        uint32_t tagPrinterStatus::*flag;  // null: the record stays as it was
    };
    // A good reply is STX, four bytes and ETX. The bytes start from "@" (0x40) and a row adds one
    // bit to one of them: "P" is 0x50, "H" is 0x48. The last two rows lack the ETX or the STX. A
    // first byte from A to F would be swallowed by the \x02 escape, so such a row needs a split
    // literal.
    const std::vector<Case> cases = {
        {"\x02@@@@\x03", &tagPrinterStatus::ready},
        {"\x02P@@@\x03", &tagPrinterStatus::printerBusy},
        {"\x02`@@@\x03", &tagPrinterStatus::paused},
        {"\x02@H@@\x03", &tagPrinterStatus::receiveBufferFull},
        {"\x02@@A@\x03", &tagPrinterStatus::headTooHot},
        {"\x02@@H@\x03", &tagPrinterStatus::cutterError},
        {"\x02@@@A\x03", &tagPrinterStatus::paperOut},
        {"\x02@@@H\x03", &tagPrinterStatus::ribbonOut},
        {"\x02@@@`\x03", &tagPrinterStatus::headOpened},
        {"\x02@@@@X", nullptr},
        {"@@@@@\x03", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        t.rig.answerOnce("\x1b!S\r\n", c.reply);
        tagPrinterStatus s{};
        s.size = sizeof s;
        // With an all-zero record, a call that wrongly cleared everything would look the same as
        // one that left it alone.
        s.otherError = 1;  // cleared only by a reply of the right shape
        // The call returns 0 for the misshapen replies too, so only the record shows whether a
        // reply was taken.
        ASSERT_EQ(t.b()->cmdGetPrinterStatus(&s), 0);
        for (auto f : kAllStatusFlags) {
            // Each byte is read alone: "@" in the first says ready whatever the others say.
            const bool ready = c.flag && c.reply[1] == '@' && f == &tagPrinterStatus::ready;
            // For "@H@@" both ready and receiveBufferFull must be 1; for "P@@@" only printerBusy.
            // A misshapen reply must leave otherError at 1 and the other flags at 0.
            const uint32_t expected =
                c.flag ? (f == c.flag || ready ? 1u : 0u) : (f == &tagPrinterStatus::otherError ? 1u : 0u);
            EXPECT_EQ(s.*f, expected);
        }
    }
}

TEST(GvrTReplies, MemoryAndListings) {
    GvrT t;
    // The reply names DRAM first, but the call returns flash first, and it turns kilobytes into
    // bytes: 4096 becomes 4194304.
    t.rig.answerOnce("~!A\r\n", "DRAM:2048\rFLASH:4096\r");
    unsigned int first = 0, second = 0;
    EXPECT_EQ(t.b()->cmdGetRemainingMemory(&first, &second), 0);
    EXPECT_EQ(first, 4096u * 1024);
    EXPECT_EQ(second, 2048u * 1024);

    // Room for 100 names in slots of 260 bytes, plus one guard byte that is left out of the size
    // passed to the calls.
    std::vector<char> names(260 * 100 + 1, '#');
    unsigned int count = 0, bytes = 0;
    // Of four names two count: ARIAL.TTF is no picture, and TAIL.BMP is dropped because the 0x1A
    // end mark comes before any CR closes it. FORM.PCX therefore lands in the second slot, at
    // offset 260.
    t.rig.answerOnce("~!F\r\n", "LOGO.BMP\rARIAL.TTF\rFORM.PCX\rTAIL.BMP\x1a");
    ASSERT_EQ(t.b()->cmdGetImageFileName(names.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 520u);
    EXPECT_STREQ(names.data(), "LOGO.BMP");
    EXPECT_STREQ(names.data() + 260, "FORM.PCX");

    // Here the lines end in CR LF, and the LF must not become the first character of the next
    // name. The buffer still holds the longer old names, so the comparisons also prove that the
    // new ones are terminated.
    t.rig.answerOnce("~!F\r\n", "A.TTF\r\nB.OTF\r\n\x1a");
    ASSERT_EQ(t.b()->cmdGetFontFileName(names.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(names.data(), "A.TTF");
    EXPECT_STREQ(names.data() + 260, "B.OTF");

    // 150 pictures for 100 slots, the first with a name longer than a slot.
    std::string many = std::string(400, 'L') + ".BMP\r";
    for (int i = 1; i < 150; ++i) many += "P" + std::to_string(i) + ".BMP\r";
    t.rig.answerOnce("~!F\r\n", many + "\x1a");
    ASSERT_EQ(t.b()->cmdGetImageFileName(names.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 100u);
    // The name is cut to 259 characters and a NUL. It loses its .BMP that way but is still listed
    // as a picture.
    EXPECT_EQ(std::string(names.data()), std::string(259, 'L'));
    // The long name fills slot 0, so P1 is in slot 1 and P99 in slot 99, the last.
    EXPECT_STREQ(names.data() + 260 * 99, "P99.BMP");
    EXPECT_EQ(names[260 * 100], '#');
}

TEST(GvrTReplies, ListingWithoutItsEndEndsAtTheTimeOut) {
    GvrT t;
    // The listing has no 0x1A, so the call runs into its time-out; the scale shortens that wait.
    valdric_test::setTimeScale(0.01);
    t.rig.answerOnce("~!F\r\n", "A.BMP\rB.BMP\r");
    unsigned int count = 0, bytes = 0;
    // With no buffer the call only counts: two names of 260 bytes need 520. Both names end in CR,
    // so both count. EXPECT is used because a failed ASSERT would leave the test before the time
    // scale is put back.
    EXPECT_EQ(t.b()->cmdGetImageFileName(nullptr, 0, &count, &bytes), 0);
    valdric_test::setTimeScale(1.0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes, 520u);
}

}  // namespace
}  // namespace bsdktest
