// The GvrC builder against the peer: the exact lines of every operation, the download check
// value, and the replies it reads (host status, getvar memory, "! U1 DIR" listings).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LanguageCases.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

using namespace std::string_literals;

// Ties the shared bench to LANGUAGE_GvrC. Each test builds its own instance on the stack, so
// replies queued or bytes sent in one test do not carry over to the next.
struct GvrC : LanguageBench {
    GvrC() : LanguageBench(LANGUAGE_GvrC, "! U1 MEDIA-CALIBRATE\r\n") {}
};

// The check value the printer expects, summed here byte by byte.
unsigned int sumCheck(const std::string& bytes) {
    // An unsigned long has at least 32 bits, enough for the largest file summed here: 1048576
    // bytes of 0xFF add up to 267386880, so the sum cannot wrap before the modulo is taken.
    unsigned long sum = 0;
    // The unsigned loop variable matters: where plain char is signed, bytes from 0x80 up would be
    // subtracted instead of added.
    for (unsigned char c : bytes) sum += c;
    // Two's complement of the low 16 bits: bytes 1, 2 and 3 add up to 6, which gives 0xFFFA. The
    // outer modulo covers a sum that is a multiple of 0x10000, where the subtraction yields
    // 0x10000 and "%04X" would print five digits; it becomes 0.
    return static_cast<unsigned int>((0x10000 - (sum % 0x10000)) % 0x10000);
}

// Each row holds a label, the call, the result code expected from it and the exact bytes expected
// at the peer. Code 0 goes with accepted calls, even one that sends nothing; 3 goes with values
// that are turned down, and 2 with operations or variants the language does not offer. A refusal
// does not imply silence: the bar code turned 180 returns 2 after its BT line has gone out, so a
// check moved earlier in the builder changes that row.
TEST(GvrCCommands, LabelLines) {
    GvrC c;
    // The second byte has a zero high digit, so the picture row also proves that hexadecimal
    // output keeps leading zeros: AB0F, not ABF.
    const unsigned char raster[2] = {0xAB, 0x0F};
    // The last two bar code arguments are the narrow and wide bar widths, and the builder sends a
    // ratio code made from them: 2 and 4 give 1, 2 and 5 give 2, 2 and 6 give 3, 3 and 7 give 23,
    // while 1 and 5 give 0. The box row turns a size into a far corner: 10 + 100 = 110 and 20 + 50
    // = 70.
    c.run({
        {"format header", [](auto b) { return b->cmdStartFormat(0, 200, 200, 240, 1); }, 0, "! 0 200 200 240 1\r\n"},
        {"label size", [](auto b) { return b->cmdSetLabelSize(400, 240); }, 0, "IN-DOTS\r\nPW 400\r\nPH 240\r\n"},
        {"text: height only", [](auto b) { return b->cmdPrintText(10, 20, "4", "Hi", 2, 0, 30, 20, 0); }, 0,
         "TEXT 4 30 10 20 Hi\r\n"},
        {"text turned 90", [](auto b) { return b->cmdPrintText(10, 20, "4", "Hi", 2, 90, 30, 20, 0); }, 0,
         "TEXT90 4 30 10 20 Hi\r\n"},
        {"text turned 270", [](auto b) { return b->cmdPrintText(10, 20, "4", "Hi", 2, 270, 30, 20, 0); }, 0,
         "TEXT270 4 30 10 20 Hi\r\n"},
        {"text turned 45", [](auto b) { return b->cmdPrintText(10, 20, "4", "Hi", 2, 45, 30, 20, 0); }, 3, ""},
        {"scalable text turned 180: width then height",
         [](auto b) { return b->cmdPrintText(10, 20, "E:ARIAL.TTF", "Hi", 2, 180, 30, 20, 0); }, 0,
         "ROTATE 180\r\nSCALE-TEXT E:ARIAL.TTF 20 30 10 20 Hi\r\n"},
        {"scalable text turned 90", [](auto b) { return b->cmdPrintText(1, 2, "F.CSF", "x", 1, 90, 3, 4, 0); }, 0,
         "VSCALE-TEXT F.CSF 4 3 1 2 x\r\n"},
        {"EAN-8, ratio code 2", [](auto b) { return b->cmdPrintBarcode1D(30, 40, 4, 0, "1234567", 7, 50, 0, 2, 5); }, 0,
         "BT OFF\r\nBARCODE EAN8 2 2 50 30 40 1234567\r\n"},
        {"ratio code 23, turned 90, readable",
         [](auto b) { return b->cmdPrintBarcode1D(30, 40, 1, 90, "A", 1, 50, 1, 3, 7); }, 0,
         "BT 7 0 5\r\nVBARCODE 128 3 23 50 30 40 A\r\n"},
        {"ratio code 0", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 2, 0, "A", 1, 9, 0, 1, 5); }, 0,
         "BT OFF\r\nBARCODE 39 1 0 9 0 0 A\r\n"},
        {"ratio 3 to 1: code 3", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 7, 0, "12", 2, 9, 0, 2, 6); }, 0,
         "BT OFF\r\nBARCODE I2OF5C 2 3 9 0 0 12\r\n"},
        {"type 10 has no name", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 10, 0, "1", 1, 9, 0, 2, 4); }, 0,
         "BT OFF\r\nBARCODE  2 1 9 0 0 1\r\n"},
        {"rotation 180: the BT line went first", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 180, "1", 1, 9, 1, 2, 4); },
         2, "BT 7 0 5\r\n"},
        {"narrow width 0", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 0, "1", 1, 9, 1, 0, 4); }, 3, ""},
        {"PDF417", [](auto b) { return b->cmdPrintBarcodePDF417(10, 20, 0, "PDF", 3, 2, 6, 3, 0, 4); }, 0,
         "B PDF-417 10 20 XD 3 YD 6 C 4 S 2\r\nPDF\r\nENDPDF\r\n"},
        {"PDF417 turned 90", [](auto b) { return b->cmdPrintBarcodePDF417(1, 2, 90, "P", 1, 2, 6, 3, 0, 4); }, 0,
         "VB PDF-417 1 2 XD 3 YD 6 C 4 S 2\r\nP\r\nENDPDF\r\n"},
        {"PDF417 turned 180", [](auto b) { return b->cmdPrintBarcodePDF417(1, 2, 180, "P", 1, 2, 6, 3, 0, 4); }, 3, ""},
        {"QR code", [](auto b) { return b->cmdPrintBarcodeQR(10, 20, 0, "HELLO", 5, 'M', 4, 2); }, 0,
         "B QR 10 20 M 2 U 4\r\nMA,HELLO\r\nENDQR\r\n"},
        {"QR code turned 270", [](auto b) { return b->cmdPrintBarcodeQR(10, 20, 270, "H", 1, 'M', 4, 2); }, 3, ""},
        {"picture as hexadecimal", [&](auto b) { return b->cmdPrintImage(5, 6, 2, 1, raster); }, 0, "EG 2 1 5 6 AB0F\r\n"},
        {"stored PCX", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO.PCX"); }, 0, "PCX 1 2 !<LOGO.PCX\r\n"},
        {"stored BMP", [](auto b) { return b->cmdPrintStoredImage(1, 2, "LOGO.BMP"); }, 2, ""},
        {"box", [](auto b) { return b->cmdPrintRectangle(10, 20, 100, 50, 3); }, 0, "BOX 10 20 110 70 3\r\n"},
        {"line", [](auto b) { return b->cmdPrintLine(1, 2, 3, 4, 5); }, 0, "LINE 1 2 3 4 5\r\n"},
        {"triangle", [](auto b) { return b->cmdPrintTriangle(0, 0, 10, 0, 0, 10, 1); }, 0,
         "LINE 0 0 10 0 1\r\nLINE 0 0 0 10 1\r\nLINE 10 0 0 10 1\r\n"},
        {"stored format",
         [](auto b) {
             tagKeyValue f[2] = {};
             // Only the value members are filled in, because the expected lines carry the values
             // alone. Their order in the array is the order on the wire.
             std::strcpy(f[0].value, "first");
             std::strcpy(f[1].value, "second");
             return b->cmdPrintStoredFormat("L.FMT", f, 2);
         },
         0, "! UF L.FMT\r\nfirst\r\nsecond\r\n"},
        {"format download: the bytes alone", [](auto b) { return b->cmdDownloadFormat(u("! 0 1\r\n"), 7, "L"); }, 0,
         "! 0 1\r\n"},
        {"print", [](auto b) { return b->cmdPrintLabels(3, 4); }, 0, "PRINT\r\n"},
        {"Data Matrix: empty", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 1, 0, "D", 1, 0, 0, 5); }, 0, ""},
        {"no MaxiCode", [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, "M", 1, 4); }, 2, ""},
        {"no ellipse", [](auto b) { return b->cmdPrintEllipse(1, 1, 1, 1, 1); }, 2, ""},
        {"no code pages", [](auto b) { return b->cmdSelectPrinterCodepage(-65288); }, 2, ""},
    });
}

// Rows for settings, control and file downloads. The accepted densities fit ten times the density
// less 100, with the bottom held at -99: 15 gives 50, 30 gives 200, and 0 gives -99 rather than
// -100. Speed 4 is sent as 3. As before, an empty expectation with code 0 means the call succeeds
// without sending a byte.
TEST(GvrCCommands, DeviceLinesAndDownloads) {
    GvrC c;
    // The smallest useful PCX: the 128-byte header of that format plus two bytes of data. Offset 0
    // holds the format's mark 0x0A, offset 3 the bits per pixel and offset 65 the number of colour
    // planes, so this is a picture of one bit and one plane.
    std::string pcx(130, '\0');
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    // An extra byte in the unused part of the header that takes part in the sum: 0x0A + 1 + 1 +
    // 0x7F = 0x8B, so the check value is FF75.
    pcx[100] = '\x7F';
    char pcxHeader[64];
    // The length goes out as eight hexadecimal digits, 130 becoming 00000082, and the check value
    // as four. The finished text is 35 characters, well within the array.
    std::snprintf(pcxHeader, sizeof pcxHeader, "! CISDF\r\nLOGO.PCX\r\n%08X\r\n%04X\r\n", 130u, sumCheck(pcx));
    // The picture contains zero bytes, so its expected bytes are joined as a std::string; a plain
    // C string would end at the first zero. The lambdas that use pcx hold it by reference, so it
    // must stay unchanged until run returns.
    c.run({
        {"feed: form feed", [](auto b) { return b->cmdFeedLabel(); }, 0, "\x0c"},
        {"reboot", [](auto b) { return b->cmdRebootPrinter(); }, 0, "! U1 do \"device.reset\" \"\"\r\n"},
        {"self test", [](auto b) { return b->cmdPrintSelfTest(); }, 0, "! U1 PRN-CONFIG-LIST\r\n"},
        {"restore defaults", [](auto b) { return b->cmdRestoreDefaults(); }, 0, "RECOVER-FACTORY\r\n"},
        {"delete", [](auto b) { return b->cmdDeleteFile("LOGO.PCX"); }, 0, "! U1 DEL LOGO.PCX\r\n"},
        {"format flash", [](auto b) { return b->cmdFormatFlash(); }, 0, "! U1 DEL *.*\r\n"},
        {"clock", [](auto b) { return b->cmdSetClock(12, 31, 2026, 23, 59, 58); }, 0,
         "! U1\r\nSET-DATE 12-31-2026\r\n! U1\r\nSET-TIME 23:59:58\r\n"},
        {"speed 0", [](auto b) { return b->cmdSetPrintSpeed(0); }, 0, "! U1 SPEED 0\r\n"},
        {"speed 4", [](auto b) { return b->cmdSetPrintSpeed(4); }, 0, "! U1 SPEED 3\r\n"},
        {"density 0: TONE -99", [](auto b) { return b->cmdSetDensity(0); }, 0, "! U1 TONE -99\r\n"},
        {"density 15: TONE 50", [](auto b) { return b->cmdSetDensity(15); }, 0, "! U1 TONE 50\r\n"},
        {"density 30", [](auto b) { return b->cmdSetDensity(30); }, 0, "! U1 TONE 200\r\n"},
        {"density 31", [](auto b) { return b->cmdSetDensity(31); }, 3, ""},
        {"density -1", [](auto b) { return b->cmdSetDensity(-1); }, 3, ""},
        {"paper 1", [](auto b) { return b->cmdSetPaperMode(1); }, 0, "! U1 MN W 0\r\n"},
        {"paper 2", [](auto b) { return b->cmdSetPaperMode(2); }, 0, "! U1 MN N 0\r\n"},
        {"paper 3", [](auto b) { return b->cmdSetPaperMode(3); }, 3, ""},
        {"sensor 2", [](auto b) { return b->cmdSetSensorMode(2); }, 0, "! U1 setvar \"media.sense_mode\" \"bar\"\r\n"},
        {"sensor 3", [](auto b) { return b->cmdSetSensorMode(3); }, 0, "! U1 setvar \"media.sense_mode\" \"gap\"\r\n"},
        {"sensor 1", [](auto b) { return b->cmdSetSensorMode(1); }, 2, ""},
        {"tear offset", [](auto b) { return b->cmdSetTearOffset(-5); }, 0, "! U1 POST-TENSION -5\r\n"},
        {"print mode 2", [](auto b) { return b->cmdSetPrintPara(2, 9); }, 0, "! U1 PRINT-MODE P N\r\n"},
        {"print mode 4", [](auto b) { return b->cmdSetPrintPara(4, 1); }, 0, "! U1 PRINT-MODE C N\r\n"},
        {"print mode 5: empty", [](auto b) { return b->cmdSetPrintPara(5, 1); }, 0, ""},
        {"direction 2", [](auto b) { return b->cmdSetPrintDirection(2); }, 0, "! U1 PRINT-ORIENT I\r\n"},
        {"direction 3: empty", [](auto b) { return b->cmdSetPrintDirection(3); }, 0, ""},
        {"no cutter", [](auto b) { return b->cmdCutPaper(); }, 2, ""},
        {"no reference point", [](auto b) { return b->cmdSetReferencePoint(1, 2); }, 2, ""},
        {"no BMP download", [](auto b) { return b->cmdDownloadBMP(u("BM"), 2, "E:/X", 1, 0); }, 2, ""},
        {"font of three bytes: check value FFFA",
         [](auto b) { return b->cmdDownloadTTF(u("\x01\x02\x03"), 3, "FONT"); }, 0,
         "! CISDF\r\nFONT.TTF\r\n00000003\r\nFFFA\r\n\x01\x02\x03"},
        {"font name of nine characters", [](auto b) { return b->cmdDownloadTTF(u("x"), 1, "ABCDEFGHI"); }, 3, ""},
        {"font of no bytes", [](auto b) { return b->cmdDownloadTTF(u("x"), 0, "FONT"); }, 3, ""},
        {"PCX", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "LOGO"); }, 0, pcxHeader + pcx},
        {"PCX of eight bits", [&](auto b) {
             // Works on a copy, since the row above reads pcx through a reference. Only the bit
             // depth differs from the accepted picture, which pins the refusal to that byte.
             std::string wide = pcx;
             wide[3] = 8;
             return b->cmdDownloadPCX(u(wide), wide.size(), "LOGO");
         }, 3, ""},
    });
}

// A large download whose byte sum passes 0x10000 many times, so the 16-bit wrap of the check value
// is exercised; the small files in the other test stay below it.
TEST(GvrCCommands, CheckValueOfAMebibyte) {
    GvrC c;
    std::string file(1 << 20, '\0');
    // Multiplying by an odd number runs through all 256 byte values, and i / 251 shifts the
    // pattern by one or two from one block of 256 to the next. Neighbouring blocks therefore
    // differ, and a block sent twice or out of place can show up in the comparison.
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    int result = -1;
    // bytes hands back what was sent, so the result code leaves through the captured variable. It
    // starts at -1, a value none of these tests expects from a call.
    const std::string sent = c.bytes([&](auto b) { return result = b->cmdDownloadTTF(u(file), file.size(), "BIG"); });
    EXPECT_EQ(result, 0);
    char header[64];
    std::snprintf(header, sizeof header, "! CISDF\r\nBIG.TTF\r\n00100000\r\n%04X\r\n", sumCheck(file));
    // Must be an ASSERT: compare below throws if its start lies past the end of sent, which a
    // short transfer could cause.
    ASSERT_EQ(sent.size(), std::strlen(header) + file.size());
    EXPECT_EQ(sent.substr(0, std::strlen(header)), header);
    // Compared as a truth value so that a mismatch does not print two strings of a mebibyte each.
    EXPECT_TRUE(sent.compare(std::strlen(header), file.size(), file) == 0);
}

// Builds a reply of three lines, each framed by 0x02 and 0x03 and closed by CR LF. Fields count
// from 0: paperOut lands in field 1 of the first line, l1_10 and l1_11 in fields 10 and 11. The
// parameters are not in wire order, paperOut being last here but second in the format.
std::string hostStatus(int l1_10, int l1_11, int paperOut) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "\x02%03d,%d,0,1245,000,0,0,0,000,0,%d,%d\x03\r\n\x02%03d,0,0,0,0,2,4,0,00000000,0,0\x03\r\n"
                  "\x02%s\x03\r\n",
                  30, paperOut, l1_10, l1_11, 0, "1234,0");
    return text;
}

TEST(GvrCReplies, HostStatus) {
    GvrC c;
    struct Case {
        const char* what;
        std::string reply;
        uint32_t ready, headTooHot, paperOut;
    };
    // The flags are compared as numbers, not as true or false: a 2 in field 11 is expected back as
    // headTooHot 2 with ready still 1, whereas a 1 there clears ready.
    const std::vector<Case> cases = {
        {"all clear", hostStatus(0, 0, 0), 1, 0, 0},
        {"L1[11] set: too hot", hostStatus(0, 1, 0), 0, 1, 0},
        {"L1[10] is not read", hostStatus(1, 0, 0), 1, 0, 0},
        {"L1[11] copied as received", hostStatus(0, 2, 0), 1, 2, 0},
        {"paper out", hostStatus(0, 0, 1), 0, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The reply is good for one query, so it is queued anew for each case, before the call
        // that uses it up.
        c.rig.answerOnce("! U1 HOST-STATUS\r\n", k.reply);
        tagPrinterStatus s{};
        // The structure's size is filled in before the call and must survive it, although the
        // query clears other members.
        s.size = sizeof s;
        s.ribbonNearOut = 7;  // cleared by the query
        ASSERT_EQ(c.b()->cmdGetPrinterStatus(&s), 0);
        EXPECT_EQ(s.size, sizeof s);
        EXPECT_EQ(s.ready, k.ready);
        EXPECT_EQ(s.headTooHot, k.headTooHot);
        EXPECT_EQ(s.paperOut, k.paperOut);
        EXPECT_EQ(s.ribbonNearOut, 0u);
    }
}

TEST(GvrCReplies, MemoryThroughGetvar) {
    GvrC c;
    // The number arrives in quotes and padded with blanks, and the parser has to skip both. The
    // keys here are just the variable names, not whole command lines.
    c.rig.answerOnce("memory.flash_free", "\"  4096000\"\r\n");
    c.rig.answerOnce("memory.ram_free", "\"1024\"\r\n");
    unsigned int flash = 0, ram = 0;
    EXPECT_EQ(c.b()->cmdGetRemainingMemory(&flash, &ram), 0);
    EXPECT_EQ(flash, 4096000u);
    EXPECT_EQ(ram, 1024u);

    c.rig.answerOnce("memory.flash_free", "?\r\n");
    // Non-zero start values make an untouched output visible. After the unreadable flash answer
    // the call returns 1 and ram must still be 5, so a failure in the first value leaves the
    // second output alone.
    flash = ram = 5;
    EXPECT_EQ(c.b()->cmdGetRemainingMemory(&flash, &ram), 1);
    EXPECT_EQ(ram, 5u);
}

// Reads the name buffer as the queries fill it: slots of 260 bytes, each holding a name that ends
// in a zero byte, so name 1 starts at byte 260. The buffer must hold at least count slots.
std::vector<std::string> slots(const std::vector<char>& buffer, unsigned int count) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < count; ++i) out.emplace_back(buffer.data() + 260 * i);
    return out;
}

TEST(GvrCReplies, DirectoryListings) {
    GvrC c;
    // One listing with a heading, a picture, a format and the free-space line. Both queries below
    // get the same text, so each has to pick out its own kind of file and drop the other lines.
    const std::string dir = "Directory of E:\r\n  LOGO.PCX   1234\r\n  FORM.FMT    200\r\n 1000000 Bytes Free\r\n";
    std::vector<char> names(260 * 100);
    unsigned int count = 0, bytes = 0;
    c.rig.answerOnce("! U1 DIR\r\n", dir);
    ASSERT_EQ(c.b()->cmdGetFormatFileName(names.data(), names.size(), &count, &bytes), 0);
    EXPECT_EQ(slots(names, count), std::vector<std::string>{"FORM.FMT"});
    EXPECT_EQ(bytes, 260u);
    c.rig.answerOnce("! U1 DIR\r\n", dir);
    ASSERT_EQ(c.b()->cmdGetImageFileName(names.data(), names.size(), &count, &bytes), 0);
    EXPECT_EQ(slots(names, count), std::vector<std::string>{"LOGO.PCX"});

    // A font kept by a substring test, an over-long name cut to its slot, 150 names cut to 100.
    std::string many = "Directory\r\n A.TTF.BAK 1\r\n " + std::string(400, 'F') + ".TTF 9\r\n";
    // Together with the two names above this makes 152 fonts for 100 slots. F0 lands in slot 2, so
    // the last slot, 99, must hold F97.
    for (int i = 0; i < 150; ++i) many += " F" + std::to_string(i) + ".TTF 1\r\n";
    many += " 5 Bytes Free\r\n";
    c.rig.answerOnce("! U1 DIR\r\n", many);
    // One byte more than the size passed to the query. The '#' at the end must survive, which
    // shows that the cut to 100 names does not write past the stated size.
    std::vector<char> room(260 * 100 + 1, '#');
    ASSERT_EQ(c.b()->cmdGetFontFileName(room.data(), 260 * 100, &count, &bytes), 0);
    EXPECT_EQ(count, 100u);
    EXPECT_STREQ(room.data(), "A.TTF.BAK");
    // 400 letters are cut to 259, leaving the last byte of the slot for the terminating zero; the
    // extension is lost with the rest.
    EXPECT_EQ(std::string(room.data() + 260), std::string(259, 'F'));
    EXPECT_STREQ(room.data() + 260 * 99, "F97.TTF");
    EXPECT_EQ(room[260 * 100], '#');
}

TEST(GvrCReplies, ListingWithoutItsEndEndsAtTheTimeOut) {
    GvrC c;
    // Shrinks the time scale so that waiting for a line that does not come stays short. The
    // setting is not part of the bench, so it is put back to 1.0 right after the call.
    valdric_test::setTimeScale(0.01);
    c.rig.answerOnce("! U1 DIR\r\n", "Directory\r\n A.PCX 1\r\n B.PCX 2\r\n");
    unsigned int count = 0, bytes = 0;
    // EXPECT rather than ASSERT, because an ASSERT would leave the test before the time scale is
    // restored. A null buffer of size 0 is accepted, and the count is still reported.
    EXPECT_EQ(c.b()->cmdGetImageFileName(nullptr, 0, &count, &bytes), 0);
    valdric_test::setTimeScale(1.0);
    EXPECT_EQ(count, 1u);  // the last line before the end is taken for the free-space line
}

}  // namespace
}  // namespace bsdktest
