// The GvrE builder against the peer: the exact lines of every operation, its density levels,
// and the replies it reads (status codes, "UM" memory, "UF"/"UG"/"UE" listings).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LanguageCases.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

using namespace std::string_literals;

// The same bench set up for LANGUAGE_GvrE. Every test below creates its own, so queued replies
// stay within one test.
struct GvrE : LanguageBench {
    GvrE() : LanguageBench(LANGUAGE_GvrE, "xa\r\n") {}
};

// Rotations travel as a digit: 90 gives 1, 270 gives 3, and 45 falls back to 0 instead of being
// refused. Of the font name "4XYZ" only the first character is sent. Bar code type 12 has no code,
// yet the line still goes out, with that field empty.
TEST(GvrECommands, LabelLines) {
    GvrE e;
    // Here the picture travels as raw bytes, one byte wide and two rows high, and is not turned
    // into text.
    const unsigned char raster[2] = {0x0F, 0xF0};
    // Slanted lines start at the left end: from (300,40) to (100,60) the two ends are swapped, and
    // so is the last side of the triangle. A rectangle is four bars; with height 50 and thickness
    // 3 the lower one starts at 10 + 50 - 3 = 57 and the right one at 10 + 100 - 3 = 107.
    // Thickness 8 on a height of 5 is cut to 5, which puts the lower bar on top of the upper one.
    e.run({
        {"clear", [](auto b) { return b->cmdClearPrintBuffer(); }, 0, "N\r\n"},
        {"label size: the width", [](auto b) { return b->cmdSetLabelSize(400, 240); }, 0, "q400\r\n"},
        {"text turned 90", [](auto b) { return b->cmdPrintText(10, 20, "3", "Hi", 2, 90, 2, 1, 0); }, 0,
         "A10,20,1,3,1,2,N,\"Hi\"\r\n"},
        {"reverse text in a long font name", [](auto b) { return b->cmdPrintText(1, 2, "4XYZ", "x", 1, 45, 1, 1, 1); }, 0,
         "A1,2,0,4,1,1,R,\"x\"\r\n"},
        {"Code 128", [](auto b) { return b->cmdPrintBarcode1D(10, 20, 1, 0, "ABC", 3, 50, 1, 2, 4); }, 0,
         "B10,20,0,1,2,4,50,B,\"ABC\"\r\n"},
        {"EAN-13 turned 270", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 5, 270, "1", 1, 9, 0, 2, 4); }, 0,
         "B1,2,3,E30,2,4,9,N,\"1\"\r\n"},
        {"type 12 has no code", [](auto b) { return b->cmdPrintBarcode1D(1, 1, 12, 0, "1", 1, 9, 0, 2, 4); }, 0,
         "B1,1,0,,2,4,9,N,\"1\"\r\n"},
        {"PDF417", [](auto b) { return b->cmdPrintBarcodePDF417(10, 20, 90, "P", 1, 5, 6, 3, 4, 5); }, 0,
         "b10,20,P,999,999,f0,x3,y6,r4,l5,o1,\"P\"\r\n"},
        {"QR code", [](auto b) { return b->cmdPrintBarcodeQR(10, 20, 0, "HELLO", 5, 'Q', 4, 2); }, 0,
         "b10,20,Q,m2,s4,eQ,iA,\"HELLO\"\r\n"},
        {"MaxiCode mode 4", [](auto b) { return b->cmdPrintBarcodeMAXICODE(5, 6, "MX", 2, 4); }, 0,
         "b5,6,M,m4,\"MX\"\r\n"},
        {"Data Matrix of automatic size", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 2, 0, "DM", 2, 0, 0, 5); }, 0,
         "b1,2,D,h5,\"DM\"\r\n"},
        {"Data Matrix of 10 x 10", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 2, 0, "DM", 2, 10, 10, 5); }, 0,
         "b1,2,D,r10,c10,h5,\"DM\"\r\n"},
        {"picture", [&](auto b) { return b->cmdPrintImage(5, 6, 1, 2, raster); }, 0, "GW5,6,1,2,\x0F\xF0\r\n"},
        {"stored picture", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO"); }, 0, "GG1,2,\"LOGO\"\r\n"},
        {"line from the right", [](auto b) { return b->cmdPrintLine(300, 40, 100, 60, 2); }, 0, "LS100,60,2,300,40\r\n"},
        {"rectangle: four bars", [](auto b) { return b->cmdPrintRectangle(10, 10, 100, 50, 3); }, 0,
         "LO10,10,100,3\r\nLO10,57,100,3\r\nLO10,10,3,50\r\nLO107,10,3,50\r\n"},
        {"rectangle thicker than it is high", [](auto b) { return b->cmdPrintRectangle(10, 10, 100, 5, 8); }, 0,
         "LO10,10,100,5\r\nLO10,10,100,5\r\nLO10,10,5,5\r\nLO105,10,5,5\r\n"},
        {"triangle", [](auto b) { return b->cmdPrintTriangle(0, 0, 10, 0, 0, 10, 1); }, 0,
         "LS0,0,1,10,0\r\nLS0,0,1,0,10\r\nLS0,10,1,10,0\r\n"},
        {"code page 1252", [](auto b) { return b->cmdSelectPrinterCodepage(-65288); }, 0, "I8,A,001\r\n"},
        {"code page 437", [](auto b) { return b->cmdSelectPrinterCodepage(-65281); }, 0, "I8,0,001\r\n"},
        {"code page UTF-8: none", [](auto b) { return b->cmdSelectPrinterCodepage(-65282); }, 2, ""},
        {"a number outside the table", [](auto b) { return b->cmdSelectPrinterCodepage(7); }, 0, "I8,7,001\r\n"},
        {"stored form",
         [](auto b) {
             // Zeroed first, so the members that are not set hold no stray data. The value alone
             // is expected on the wire, after a line with a question mark.
             tagKeyValue f[1] = {};
             std::strcpy(f[0].value, "first");
             return b->cmdPrintStoredFormat("L", f, 1);
         },
         0, "FR \"L\"\r\n?\r\nfirst\r\n"},
        {"form download", [](auto b) { return b->cmdDownloadFormat(u("ABC"), 3, "L"); }, 0, "FK \"L\"\r\nABC\r\n"},
        {"print", [](auto b) { return b->cmdPrintLabels(2, 3); }, 0, "P2,3\r\n"},
        {"ellipse: empty", [](auto b) { return b->cmdPrintEllipse(1, 1, 1, 1, 1); }, 0, ""},
        {"no end of format", [](auto b) { return b->cmdEndFormat(); }, 2, ""},
    });
}

// Values that are refused without a byte being sent. Each has an accepted neighbour among the
// label lines: MaxiCode mode 4, a 10 x 10 Data Matrix and module size 5.
TEST(GvrECommands, RefusedCodesSendNothing) {
    GvrE e;
    const std::vector<std::pair<const char*, BuilderCall>> refused = {
        {"MaxiCode mode 5", [](auto b) { return b->cmdPrintBarcodeMAXICODE(5, 6, "MX", 2, 5); }},
        {"MaxiCode mode 7", [](auto b) { return b->cmdPrintBarcodeMAXICODE(5, 6, "MX", 2, 7); }},
        {"Data Matrix 11 x 11", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 2, 0, "D", 1, 11, 11, 5); }},
        {"Data Matrix module 41", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 2, 0, "D", 1, 0, 0, 41); }},
    };
    for (const auto& [what, call] : refused) {
        SCOPED_TRACE(what);
        unsigned int code = 0;
        // The inner lambda drops what the call returns, so the 2 expected below has to reach
        // codeOf by another way than the return value. The comma operator then gives bytes the
        // plain 0 it takes as the result of the operation, while code keeps the refusal.
        EXPECT_EQ(e.bytes([&](CommandMethord* b) { return code = codeOf([&] { call(b); }), 0; }), "");
        EXPECT_EQ(code, 2u);
    }
}

// Settings, control lines and the picture download. Setting a print mode begins with a bare "O"
// line, followed by the lines of the chosen mode. The picture's length is sent in decimal, 130,
// and a GK line with the same name goes ahead of the GM line that carries the data.
TEST(GvrECommands, SettingsControlAndDownload) {
    GvrE e;
    // A PCX header of 128 bytes with two bytes of data, one bit per pixel and one plane. The row
    // with 130 times 'x' has the same length, so its refusal comes from the content and not from
    // the size.
    std::string pcx(130, '\0');
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    e.run({
        {"speed", [](auto b) { return b->cmdSetPrintSpeed(4); }, 0, "S4\r\n"},
        {"density 7", [](auto b) { return b->cmdSetDensity(7); }, 0, "D6\r\n"},
        {"density 10", [](auto b) { return b->cmdSetDensity(10); }, 0, "D7\r\n"},
        {"density 11", [](auto b) { return b->cmdSetDensity(11); }, 0, "D8\r\n"},
        {"density 30", [](auto b) { return b->cmdSetDensity(30); }, 0, "D15\r\n"},
        {"density 45", [](auto b) { return b->cmdSetDensity(45); }, 0, "D15\r\n"},
        {"paper 1", [](auto b) { return b->cmdSetPaperMode(1); }, 0, "Q1,16\r\n"},
        {"paper 2", [](auto b) { return b->cmdSetPaperMode(2); }, 0, "Q1,0\r\n"},
        {"paper 3", [](auto b) { return b->cmdSetPaperMode(3); }, 0, "Q1,B16\r\n"},
        {"paper 4: empty", [](auto b) { return b->cmdSetPaperMode(4); }, 0, ""},
        {"peel with OD", [](auto b) { return b->cmdSetPrintPara(2, 1); }, 0, "O\r\nOP\r\nOD\r\n"},
        {"tear off", [](auto b) { return b->cmdSetPrintPara(1, 0); }, 0, "O\r\nJF\r\n"},
        {"mode 3", [](auto b) { return b->cmdSetPrintPara(3, 2); }, 0, "O\r\nJB\r\n"},
        {"cutter", [](auto b) { return b->cmdSetPrintPara(4, 0); }, 0, "O\r\nOC\r\n"},
        {"direction 1", [](auto b) { return b->cmdSetPrintDirection(1); }, 0, "ZT\r\n"},
        {"direction 2", [](auto b) { return b->cmdSetPrintDirection(2); }, 0, "ZB\r\n"},
        {"reference point", [](auto b) { return b->cmdSetReferencePoint(5, 6); }, 0, "R5,6\r\n"},
        {"clock", [](auto b) { return b->cmdSetClock(12, 31, 2026, 23, 59, 58); }, 0, "TS12,31,2026,23,59,58\r\n"},
        {"restore defaults", [](auto b) { return b->cmdRestoreDefaults(); }, 0, "^default\r\n"},
        {"delete", [](auto b) { return b->cmdDeleteFile("LOGO"); }, 0, "FK\"LOGO\"\r\nEK\"LOGO\"\r\nGK\"LOGO\"\r\n"},
        {"format flash", [](auto b) { return b->cmdFormatFlash(); }, 0, "EK\"*\"\r\nFK\"*\"\r\nGK\"*\"\r\n"},
        {"feed", [](auto b) { return b->cmdFeedLabel(); }, 0, "~PH"},
        {"cut", [](auto b) { return b->cmdCutPaper(); }, 0, "C\r\n"},
        {"reboot", [](auto b) { return b->cmdRebootPrinter(); }, 0, "^@\r\n"},
        {"self test", [](auto b) { return b->cmdPrintSelfTest(); }, 0, "U\r\n"},
        {"PCX", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "LOGO"); }, 0,
         "GK\"LOGO\"\r\nGM\"LOGO\"130\r\n" + pcx},
        {"PCX name of nine characters", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "ABCDEFGHI"); }, 3, ""},
        {"not a PCX", [](auto b) { return b->cmdDownloadPCX(u(std::string(130, 'x')), 130, "LOGO"); }, 3, ""},
        {"no BMP download", [](auto b) { return b->cmdDownloadBMP(u("BM"), 2, "E:/X", 1, 0); }, 2, ""},
        {"no font download", [](auto b) { return b->cmdDownloadTTF(u("x"), 1, "E:/X"); }, 2, ""},
        {"no counters", [](auto b) { return b->cmdStartingCounter(1); }, 2, ""},
        {"tear offset: empty", [](auto b) { return b->cmdSetTearOffset(5); }, 0, ""},
    });
}

// The level table 0, 1, 2, 3, 4, 5, 6, 8, 12, 14, 15, 16, 18, 20, 26, 30: the nearest level, a
// tie to the lower one; above 30 (and negative values, taken unsigned) the top level.
const int kLevels[32] = {0, 1, 2, 3, 4, 5, 6, 6, 7, 7, 7, 8, 8, 8, 9, 10, 11, 11, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 14, 15, 15, 15};

// Checks the whole range against the table above. Density 7 lies midway between 6 and 8 and takes
// level 6; 10, midway between 8 and 12, takes level 7, while 11 is nearer to 12 and takes level 8.
// The last entry, 31, is already above the range and stays at level 15.
TEST(GvrECommands, DensityLevels) {
    GvrE e;
    e.expectDensityLevels(kLevels, "D");
}

TEST(GvrEReplies, StatusCodes) {
    GvrE e;
    struct Case {
        const char* reply;
        // Pointers to members let a case name the flag it expects. The second one serves a code
        // that raises two flags, as 07 does for paper and ribbon, and is null elsewhere.
        uint32_t tagPrinterStatus::*flag;
        uint32_t tagPrinterStatus::*second;
    };
    const std::vector<Case> cases = {
        {"00\r\n", &tagPrinterStatus::ready, nullptr},
        {"07\r\n", &tagPrinterStatus::paperOut, &tagPrinterStatus::ribbonOut},
        {"11\r\n", &tagPrinterStatus::headOpened, nullptr},
        {"12\r\n", &tagPrinterStatus::paused, nullptr},
        {"13\r\n", &tagPrinterStatus::otherError, nullptr},
        {"50\r\n", &tagPrinterStatus::printerBusy, nullptr},
        {"81\r\n", &tagPrinterStatus::cutterError, nullptr},
        {"", &tagPrinterStatus::otherError, nullptr},  // silence is no ready printer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // For the empty reply nothing is queued, so the query really meets silence. The call must
        // still return 0 and report the problem through otherError.
        if (*c.reply) e.rig.answerOnce("^ee\r\n", c.reply);
        tagPrinterStatus s{};
        s.size = sizeof s;
        ASSERT_EQ(e.b()->cmdGetPrinterStatus(&s), 0);
        // Goes through the whole list of flags, not just the expected ones, so a code that sets an
        // additional flag, or leaves ready on beside an error, fails as well.
        for (auto f : kAllStatusFlags) EXPECT_EQ(s.*f, (f == c.flag || f == c.second) ? 1u : 0u);
    }
}

TEST(GvrEReplies, MemoryAndListings) {
    GvrE e;
    // The third field is the one that counts, in units of 1024 bytes: 2048 * 1024 = 2097152. The
    // fourth is not a number and must come out as 0, replacing the 1 that second starts with.
    e.rig.answerOnce("UM\r\n", "UM512,1.5,2048,x\r\n");
    unsigned int first = 1, second = 1;
    EXPECT_EQ(e.b()->cmdGetRemainingMemory(&first, &second), 0);
    EXPECT_EQ(first, 2097152u);
    EXPECT_EQ(second, 0u);

    // Room for 100 slots plus one guard byte. The queries are told only of the 100 slots, and the
    // '#' behind them is checked after the overfull listing.
    std::vector<char> names(260 * 100 + 1, '#');
    unsigned int count = 0, bytes = 0;
    // The first line announces how many names follow, and each name ends at its comma. Three names
    // fill three slots, so bytes is 3 * 260 = 780.
    e.rig.answerOnce("UG\r\n", "3\r\nLOGO.PCX,1234\r\nA.PCX,5\r\nNOCOMMA\r\n");
    ASSERT_EQ(e.b()->cmdGetImageFileName(names.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(bytes, 780u);
    EXPECT_STREQ(names.data(), "LOGO.PCX");
    EXPECT_STREQ(names.data() + 260, "A.PCX");
    EXPECT_STREQ(names.data() + 520, "NOCOMMA\r\n");  // the query part cuts the line end

    std::string many = "150\r\n" + std::string(400, 'L') + "\r\n";
    // Counting starts at 1 because the long name takes slot 0, so the number in a name equals its
    // slot and slot 99 must hold F99. The long name is cut to 259 characters plus the terminating
    // zero.
    for (int i = 1; i < 150; ++i) many += "F" + std::to_string(i) + ",1\r\n";
    e.rig.answerOnce("UE\r\n", many);
    ASSERT_EQ(e.b()->cmdGetFontFileName(names.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 100u);
    EXPECT_EQ(std::strlen(names.data()), 259u);
    EXPECT_STREQ(names.data() + 260 * 99, "F99");
    EXPECT_EQ(names[260 * 100], '#');
}

// The announced count is only an upper limit: with 5 promised and 2 sent, the query gives up
// waiting, still returns 0 and reports the 2 names it received.
TEST(GvrEReplies, CountLargerThanTheLinesSentEndsAtTheTimeOut) {
    GvrE e;
    // Keeps the wait for the three missing lines short. The call below is checked with EXPECT so
    // that a failure still reaches the line that restores the scale.
    valdric_test::setTimeScale(0.01);
    e.rig.answerOnce("UF\r\n", "5\r\nA.FMT,1\r\nB.FMT,2\r\n");
    // Sized for the announced five names, so the count of 2 cannot be the result of a buffer that
    // is too small.
    std::vector<char> names(260 * 5);
    unsigned int count = 0, bytes = 0;
    EXPECT_EQ(e.b()->cmdGetFormatFileName(names.data(), names.size(), &count, &bytes), 0);
    valdric_test::setTimeScale(1.0);
    EXPECT_EQ(count, 2u);
    EXPECT_STREQ(names.data() + 260, "B.FMT");
}

}  // namespace
}  // namespace bsdktest
