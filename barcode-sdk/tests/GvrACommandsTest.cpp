// The GvrA builder against the peer: the exact records of every operation, the shared print
// state, and the replies it reads (status bits, name, module listings).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LanguageCases.h"

namespace bsdktest {
namespace {

using namespace std::string_literals;

// A GvrA printer on a peer that only records (and answers the rules a test adds).
struct GvrA : LanguageBench {
    GvrA() : LanguageBench(LANGUAGE_GvrA, "\x02JC\r\n") {}
};

// The print state is shared by every GvrA builder of the process: back to its first values.
void resetPrintState(CommandMethord* b) {
    // This call sends a record of its own, while the value below is just kept. Tests therefore run
    // the reset inside bytes, so that the record does not turn up in the output they compare next.
    b->cmdSetPrintPara(1, 1);
    b->cmdSetPrintParaValue(0);
}

// The smallest PCX these tests need: a 128-byte header and 4 bytes of data. Byte 0 is the PCX
// signature, byte 3 the bits per pixel and byte 65 the number of colour planes; 1 and 1 make it a
// one-bit picture.
std::string pcxFile() {
    std::string pcx(128 + 4, '\0');
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    return pcx;
}

// Code 0 with no bytes marks an operation that is accepted but has no record, 2 one that this
// language does not have, and 3 a value out of range. Rows with 2 or 3 also expect no bytes, so a
// refused call must not send half a record.
TEST(GvrACommands, LabelRecords) {
    GvrA a;
    // The label print row below expects "JP000", which needs print mode 1 and value 0, and an
    // earlier test may have left others. The comma expression gives the lambda a result to return,
    // as the builder calls have.
    a.bytes([](auto b) { return resetPrintState(b), 0; });
    // One byte per row and two rows, so the picture is 8 dots wide and 2 tall; its header carries
    // these as 08 00 and 02 00, low byte first. Both are 16-bit fields, which is why 8192 bytes
    // per row, or 65536 dots, is refused.
    const unsigned char raster[2] = {0xF0, 0x0F};
    // Each row holds a name, the call, its result and the exact bytes. Positions are passed column
    // first but sent row first: text at 10, 20 gives "0020" and then "0010". The picture's
    // expected bytes end in an s literal because they contain zeros, at which a plain C string
    // would stop.
    a.run({
        {"label size", [](auto b) { return b->cmdSetLabelSize(400, 240); }, 0,
         "\x01" "D\r\n\x02N\r\n\x02Kw0400\r\n\x02" "c0240\r\n\x02L\r\nA2\r\n"},
        {"text in a one-character font", [](auto b) { return b->cmdPrintText(10, 20, "2", "AB", 2, 0, 1, 1, 0); }, 0,
         "1211000" "0020" "0010" "AB\r\n"},
        {"text in a three-character font", [](auto b) { return b->cmdPrintText(10, 20, "S01", "AB", 2, 0, 1, 1, 0); }, 0,
         "19" "11" "S01" "0020" "0010" "AB\r\n"},
        {"text turned 270: width then height multiplier",
         [](auto b) { return b->cmdPrintText(1, 2, "2", "x", 1, 270, 3, 2, 0); }, 0, "4223000" "0002" "0001" "x\r\n"},
        {"text row beyond 9999", [](auto b) { return b->cmdPrintText(1, 10000, "2", "x", 1, 0, 1, 1, 0); }, 3, ""},
        {"text at a negative column", [](auto b) { return b->cmdPrintText(-1, 0, "2", "x", 1, 0, 1, 1, 0); }, 3, ""},
        {"text multiplier 9", [](auto b) { return b->cmdPrintText(1, 1, "2", "x", 1, 0, 9, 1, 0); }, 3, ""},
        {"text font of two characters", [](auto b) { return b->cmdPrintText(1, 1, "AB", "x", 1, 0, 1, 1, 0); }, 3, ""},
        {"text without data", [](auto b) { return b->cmdPrintText(1, 1, "2", "", 0, 0, 1, 1, 0); }, 3, ""},
        {"Code 39 turned 90", [](auto b) { return b->cmdPrintBarcode1D(100, 50, 2, 90, "ABC", 3, 80, 1, 2, 5); }, 0,
         "2A52080" "0050" "0100" "ABC\r\n"},
        {"Code 128 with a wide width of 12: D",
         [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 0, "12", 2, 100, 0, 2, 12); }, 0, "1ED2100" "0000" "0000" "12\r\n"},
        {"UPC-E, widths 22 and 10", [](auto b) { return b->cmdPrintBarcode1D(5, 6, 9, 180, "0", 1, 7, 0, 10, 22); }, 0,
         "3CNB007" "0006" "0005" "0\r\n"},
        {"barcode type 10 has no letter", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 10, 0, "1", 1, 9, 0, 2, 4); }, 3, ""},
        {"barcode type 0", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 0, 0, "1", 1, 9, 0, 2, 4); }, 3, ""},
        {"barcode narrow width 23", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 0, "1", 1, 9, 0, 23, 4); }, 3, ""},
        {"barcode height 1000", [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 0, "1", 1, 1000, 0, 2, 4); }, 3, ""},
        {"PDF417", [](auto b) { return b->cmdPrintBarcodePDF417(10, 20, 0, "PDF", 3, 3, 4, 2, 0, 5); }, 0,
         "1z24000" "0020" "0010" "F" "2" "0" "0" "00" "05" "PDF\r\n"},
        {"PDF417 of 2 rows", [](auto b) { return b->cmdPrintBarcodePDF417(1, 1, 0, "P", 1, 3, 4, 2, 2, 5); }, 3, ""},
        {"PDF417 security 9", [](auto b) { return b->cmdPrintBarcodePDF417(1, 1, 0, "P", 1, 9, 4, 2, 0, 5); }, 3, ""},
        {"PDF417 of 31 columns", [](auto b) { return b->cmdPrintBarcodePDF417(1, 1, 0, "P", 1, 3, 4, 2, 0, 31); }, 3, ""},
        {"QR code: the length counts three more",
         [](auto b) { return b->cmdPrintBarcodeQR(10, 20, 90, "HELLO", 5, 'M', 4, 2); }, 0,
         "1v00000" "0020" "0010" "04" "2" "0" "0008" "MA," "HELLO\r\n"},
        {"QR magnification 11", [](auto b) { return b->cmdPrintBarcodeQR(1, 1, 0, "H", 1, 'M', 11, 2); }, 3, ""},
        {"Data Matrix", [](auto b) { return b->cmdPrintBarcodeDMATRIX(10, 20, 0, "DM", 2, 0, 0, 5); }, 0,
         "1w00000" "0020" "0010" "05" "1" "0" "0002" "DM\r\n"},
        {"Data Matrix module 11", [](auto b) { return b->cmdPrintBarcodeDMATRIX(1, 1, 0, "D", 1, 0, 0, 11); }, 3, ""},
        {"MaxiCode", [](auto b) { return b->cmdPrintBarcodeMAXICODE(10, 20, "MX", 2, 4); }, 0, "1u00000" "0020" "0010" "MX\r\n"},
        {"MaxiCode of 85 characters",
         [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, std::string(85, 'M').c_str(), 85, 4); }, 3, ""},
        {"MaxiCode: the given 10 bytes of a longer text",
         [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, ("MAXI" + std::string(96, 'M')).c_str(), 10, 4); }, 0,
         "1u00000" "0001" "0001" "MAXIMMMMMM\r\n"},
        {"MaxiCode of 84 characters, the first 3 sent",
         [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, ("MXC" + std::string(81, 'M')).c_str(), 3, 4); }, 0,
         "1u00000" "0001" "0001" "MXC\r\n"},
        {"MaxiCode of 84 bytes",
         [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, std::string(84, 'M').c_str(), 84, 4); }, 0,
         "1u00000" "0001" "0001" + std::string(84, 'M') + "\r\n"},
        {"MaxiCode length 85 of a longer text",
         [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, std::string(100, 'M').c_str(), 85, 4); }, 3, ""},
        {"MaxiCode length 0", [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, "MX", 0, 4); }, 3, ""},
        {"MaxiCode length beyond its text", [](auto b) { return b->cmdPrintBarcodeMAXICODE(1, 1, "MX", 5, 4); }, 3, ""},
        {"rectangle", [](auto b) { return b->cmdPrintRectangle(10, 20, 100, 50, 3); }, 0,
         "1X11000" "0020" "0010" "b" "0100" "0050" "0003" "0003\r\n"},
        {"rectangle wider than 9999", [](auto b) { return b->cmdPrintRectangle(0, 0, 10000, 5, 1); }, 3, ""},
        {"line from right to left", [](auto b) { return b->cmdPrintLine(300, 40, 100, 60, 2); }, 0,
         "1X11002" "0060" "0100" "P0010001" "0040" "0300" "0060" "0100\r\n"},
        {"triangle: three lines", [](auto b) { return b->cmdPrintTriangle(0, 0, 10, 0, 0, 10, 1); }, 0,
         "1X11001" "0000" "0000" "P0010001" "0000" "0010" "0000" "0000\r\n"
         "1X11001" "0000" "0000" "P0010001" "0010" "0000" "0000" "0000\r\n"
         "1X11001" "0010" "0000" "P0010001" "0000" "0010" "0010" "0000\r\n"},
        {"stored image", [](auto b) { return b->cmdPrintStoredImage(10, 20, "LOGO"); }, 0, "1Y11000" "0020" "0010" "LOGO\r\n"},
        {"stored image without a name", [](auto b) { return b->cmdPrintStoredImage(10, 20, ""); }, 3, ""},
        {"picture: 20-byte header, raster, CR LF",
         [&](auto b) { return b->cmdPrintImage(10, 20, 1, 2, raster); }, 0,
         "1Y11001" "0020" "0010" "\r" "\x08\x00" "\x02\x00" "\xF0\x0F" "\r\n"s},
        {"picture 65536 dots wide", [&](auto b) { return b->cmdPrintImage(0, 0, 8192, 1, raster); }, 3, ""},
        {"picture 65536 rows tall", [&](auto b) { return b->cmdPrintImage(0, 0, 1, 65536, raster); }, 3, ""},
        {"print in mode 1: the JP record", [](auto b) { return b->cmdPrintLabels(3, 7); }, 0,
         "Q0003\r\nE\r\n\x02JP000\r\n\x02H\r\n"},
        {"English font of one character", [](auto b) { return b->cmdSetEnglishFontName("2", 12); }, 0,
         "#A0002\r\n#B+012\r\n"},
        {"English font of three characters, negative size",
         [](auto b) { return b->cmdSetEnglishFontName("S01", -5); }, 0, "#A9S01\r\n#B-005\r\n"},
        {"English font size 1000", [](auto b) { return b->cmdSetEnglishFontName("2", 1000); }, 3, ""},
        {"no ellipse: empty", [](auto b) { return b->cmdPrintEllipse(1, 2, 3, 4, 5); }, 0, ""},
        {"no code pages", [](auto b) { return b->cmdSelectPrinterCodepage(-65288); }, 2, ""},
        {"no end of format", [](auto b) { return b->cmdEndFormat(); }, 2, ""},
    });
}

// Bytes that end where a readable page ends: the page after them is unreadable, so a read past
// their end faults at once instead of going unnoticed.
class BytesAtPageEnd {
public:
    // Precondition: the bytes fit in one page, as the start is found by counting back from the
    // page's end.
    explicit BytesAtPageEnd(const std::string& bytes) : m_page(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
        // Two adjoining pages in one mapping, so that the address right after the first page is
        // certain to belong to the second.
        void* map = mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(map, MAP_FAILED);
        m_map = static_cast<char*>(map);
        // Protection works on whole pages, which is why the guard is a page of its own and the
        // data is pushed up against it.
        mprotect(m_map + m_page, m_page, PROT_NONE);
        // With a page of 4096 bytes, 20 bytes of content start at offset 4076 and the last one is
        // at 4095; reading one more touches the guard page.
        m_bytes = m_map + m_page - bytes.size();
        std::memcpy(m_bytes, bytes.data(), bytes.size());
    }
    // Both pages go together, so the pointer from data is valid just as long as this object lives.
    ~BytesAtPageEnd() { munmap(m_map, 2 * m_page); }
    const char* data() const { return m_bytes; }

private:
    size_t m_page;
    char* m_map = nullptr;
    char* m_bytes = nullptr;
};

// MaxiCode content is the given bytes, counted by its length: nothing past them is read.
TEST(GvrACommands, MaxiCodeReadsOnlyItsBytes) {
    GvrA a;
    // Exactly 20 characters and no terminator behind them. Looking for the end of the text instead
    // of trusting the length would fault here.
    const BytesAtPageEnd content("MAXICODE-CONTENT-020");
    EXPECT_EQ(a.bytes([&](auto b) { return b->cmdPrintBarcodeMAXICODE(10, 20, content.data(), 20, 4); }),
              "1u00000" "0020" "0010" "MAXICODE-CONTENT-020\r\n");
    // One byte over the limit of 84. The refusal, too, has to be reached without looking for a
    // terminator.
    const BytesAtPageEnd long85(std::string(85, 'M'));
    EXPECT_EQ(a.b()->cmdPrintBarcodeMAXICODE(10, 20, long85.data(), 85, 4), 3);
}

TEST(GvrACommands, SettingsControlAndDownloads) {
    GvrA a;
    const std::string pcx = pcxFile();
    std::string notMono = pcx;
    // Three colour planes instead of one, while the bits per pixel stay at 1: the check has to
    // look at both.
    notMono[65] = 3;
    // The rows run in order on one builder. Literals are split after an escape where the next
    // letter is a hex digit: "\x02F" in one piece would be the single byte 2F and not 02 followed
    // by F. For downloads the drive picks the module, E: giving B and R: giving A, and other
    // drives are refused. The delete call names no drive, so it sends a record for both modules
    // with each of the three type letters.
    a.run({
        {"speed 3", [](auto b) { return b->cmdSetPrintSpeed(3); }, 0, "PF\r\n"},
        {"density 12", [](auto b) { return b->cmdSetDensity(12); }, 0, "H12\r\n"},
        {"density 31", [](auto b) { return b->cmdSetDensity(31); }, 3, ""},
        {"density -1", [](auto b) { return b->cmdSetDensity(-1); }, 3, ""},
        {"paper mode 2", [](auto b) { return b->cmdSetPaperMode(2); }, 0, "\x02j24040\r\n"},
        {"paper mode 1", [](auto b) { return b->cmdSetPaperMode(1); }, 0, "\x02j24000\r\n"},
        {"sensor 2", [](auto b) { return b->cmdSetSensorMode(2); }, 0, "\x02r\r\n"},
        {"sensor 3", [](auto b) { return b->cmdSetSensorMode(3); }, 0, "\x02" "e\r\n"},
        {"sensor 1: empty", [](auto b) { return b->cmdSetSensorMode(1); }, 0, ""},
        {"print mode 1, method 2", [](auto b) { return b->cmdSetPrintPara(1, 2); }, 0, "\x02j2b0b0\r\n"},
        {"print mode 2, method 1", [](auto b) { return b->cmdSetPrintPara(2, 1); }, 0, "\x02j2b010\r\n"},
        {"print mode 5, method 2", [](auto b) { return b->cmdSetPrintPara(5, 2); }, 0, "\x02j2b080\r\n"},
        {"print parameter value: kept, nothing sent", [](auto b) { return b->cmdSetPrintParaValue(240); }, 0, ""},
        {"print parameter value 241", [](auto b) { return b->cmdSetPrintParaValue(241); }, 3, ""},
        {"direction 1", [](auto b) { return b->cmdSetPrintDirection(1); }, 0, "\x02u0\r\n"},
        {"direction 2", [](auto b) { return b->cmdSetPrintDirection(2); }, 0, "\x02u1\r\n"},
        {"direction 3: empty", [](auto b) { return b->cmdSetPrintDirection(3); }, 0, ""},
        {"reference point", [](auto b) { return b->cmdSetReferencePoint(5, 6); }, 0, "C0005\r\nR0006\r\n"},
        {"restore defaults", [](auto b) { return b->cmdRestoreDefaults(); }, 0, "\x02KrEEP\r\n"},
        {"format flash", [](auto b) { return b->cmdFormatFlash(); }, 0, "\x02qB\r\n"},
        {"delete: six records", [](auto b) { return b->cmdDeleteFile("LOGO"); }, 0,
         "\x02xAGLOGO\r\n\x02xBGLOGO\r\n\x02xALLOGO\r\n\x02xBLLOGO\r\n\x02xAFLOGO\r\n\x02xBFLOGO\r\n"},
        {"feed", [](auto b) { return b->cmdFeedLabel(); }, 0, "\x02" "F\r\n"},
        {"cut", [](auto b) { return b->cmdCutPaper(); }, 0, "\x02o\r\n"},
        {"reboot", [](auto b) { return b->cmdRebootPrinter(); }, 0, "\x02H\r\n\x01#\r\n"},
        {"self test", [](auto b) { return b->cmdPrintSelfTest(); }, 0, "\x02Z\r\n"},
        {"configuration", [](auto b) { return b->cmdPrintConfiguration(); }, 0, "\x02Z\r\n"},
        {"clock: empty", [](auto b) { return b->cmdSetClock(1, 2, 2026, 4, 5, 6); }, 0, ""},
        {"pause: empty", [](auto b) { return b->cmdPausePrinting(); }, 0, ""},
        {"no counters", [](auto b) { return b->cmdStartingCounter(0); }, 2, ""},
        {"no fonts to download", [](auto b) { return b->cmdDownloadTTF(u("x"), 1, "E:/F"); }, 2, ""},
        {"PCX to flash: module B", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "E:/LOGO"); }, 0,
         "\x01" "D\r\n\x02IBPLOGO\r" + pcx + "\x02H\r\n"},
        {"PCX to RAM: module A", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "R:/LOGO"); }, 0,
         "\x01" "D\r\n\x02IAPLOGO\r" + pcx + "\x02H\r\n"},
        {"PCX of more than one bit", [&](auto b) { return b->cmdDownloadPCX(u(notMono), notMono.size(), "E:/LOGO"); }, 3, ""},
        {"PCX to drive C", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "C:/LOGO"); }, 3, ""},
        {"PCX name of nine characters", [&](auto b) { return b->cmdDownloadPCX(u(pcx), pcx.size(), "E:/ABCDEFGHI"); }, 3, ""},
        {"BMP of no bytes", [](auto b) { return b->cmdDownloadBMP(u("BM"), 0, "E:/LOGO", 2, 0); }, 3, ""},
    });
    // The rows above leave print mode 5 and the value 240 behind in the state that all builders
    // share; later tests would print without a "JP" record.
    a.bytes([](auto b) { return resetPrintState(b), 0; });
}

TEST(GvrACommands, BmpDownloadSendsThePictureReencoded) {
    GvrA a;
    CommandMethord::BmpImage grey{};
    ASSERT_EQ(CommandMethord::buildBmpFile(&grey, 16, 4, 8), 0);
    // The left half is black and the right half white, so the picture has content on both sides of
    // the one-bit conversion.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) CommandMethord::setPixel(grey, x, y, x < 8 ? 0 : 255);
    unsigned char* mono = nullptr;
    unsigned int monoSize = 0;
    // Converted with the same last two arguments, 2 and 0, that the download gets below. The
    // expected bytes come from the library's own conversion, so this test proves the framing and
    // that the converted file is sent, not that the conversion is right.
    ASSERT_EQ(CommandMethord::convertBmpForPrinter(grey.file, grey.fileSize(), &mono, &monoSize, 2, 0), 0);
    // Copied with its length, because picture data may contain zeros, and before the buffer is
    // freed.
    const std::string expected(reinterpret_cast<char*>(mono), monoSize);
    // The converted buffer belongs to the caller and is released with free, like the picture's own
    // file buffer further down.
    std::free(mono);
    int result = -1;
    // The lambda also stores the call's result, because bytes returns what was sent. The starting
    // value of -1 would show a call that was not made.
    const std::string sent = a.bytes([&](auto b) { return result = b->cmdDownloadBMP(grey.file, grey.fileSize(), "R:/PIC", 2, 0); });
    std::free(grey.file);
    EXPECT_EQ(result, 0);
    // The frame is that of a PCX download with "B" in place of "P" after the module letter.
    EXPECT_EQ(sent, "\x01" "D\r\n\x02IABPIC\r" + expected + "\x02H\r\n");
}

// Print mode and parameter value are shared by every GvrA builder: "JP" only in mode 1, and a
// refused value leaves the kept one.
TEST(GvrACommands, PrintStateIsSharedByAllBuilders) {
    // Two separate printers, each with its own builder, so whatever passes from one to the other
    // must go through the shared state.
    GvrA first, second;
    first.bytes([](auto b) { return b->cmdSetPrintPara(1, 1); });
    first.b()->cmdSetPrintParaValue(120);
    EXPECT_EQ(first.b()->cmdSetPrintParaValue(241), 3);
    // The second builder prints with the 120 that was set through the first.
    EXPECT_EQ(second.bytes([](auto b) { return b->cmdPrintLabels(2, 0); }), "Q0002\r\nE\r\n\x02JP120\r\n\x02H\r\n");
    // Now the other way round: the second builder changes the mode and the first one prints. The
    // value 120 is still kept, but outside mode 1 it is not sent.
    second.bytes([](auto b) { return b->cmdSetPrintPara(2, 1); });
    EXPECT_EQ(first.bytes([](auto b) { return b->cmdPrintLabels(3, 0); }), "Q0003\r\nE\r\n\x02H\r\n");
    second.bytes([](auto b) { return b->cmdSetPrintPara(3, 1); });
    EXPECT_EQ(first.bytes([](auto b) { return b->cmdPrintLabels(1, 0); }), "Q0001\r\nE\r\n\x02H\r\n");
    first.bytes([](auto b) { return resetPrintState(b), 0; });
    // "JP000" proves both halves of the reset: the record is back, so the mode is 1, and its
    // digits show that 120 is gone.
    EXPECT_EQ(first.bytes([](auto b) { return b->cmdPrintLabels(1, 0); }), "Q0001\r\nE\r\n\x02JP000\r\n\x02H\r\n");
}

TEST(GvrAReplies, StatusBitsAndReadiness) {
    GvrA a;
    struct Case {
        const char* what;
        // A string with its own length, because status bytes may be zero and a C string would end
        // at the first one.
        std::string reply;
        // The flags that must be 1, as pointers to members of the status record; those not listed
        // must be 0.
        std::vector<uint32_t tagPrinterStatus::*> set;
    };
    // The reply is two bytes of bits, and ready is worked out from them: a fault or a pause clears
    // it, while busy leaves it set. In 81 13 the bits 80 and 01 of the first byte and 10, 02 and
    // 01 of the second must change nothing.
    const std::vector<Case> cases = {
        {"no bit: ready", "\x00\x00"s, {&tagPrinterStatus::ready}},
        {"paper out", "\x40\x00"s, {&tagPrinterStatus::paperOut}},
        {"ribbon out", "\x20\x00"s, {&tagPrinterStatus::ribbonOut}},
        {"busy is no fault", "\x08\x00"s, {&tagPrinterStatus::printerBusy, &tagPrinterStatus::ready}},
        {"paused", "\x04\x00"s, {&tagPrinterStatus::paused}},
        {"head too hot", "\x00\x20"s, {&tagPrinterStatus::headTooHot}},
        {"head open", "\x00\x08"s, {&tagPrinterStatus::headOpened}},
        {"cutter", "\x00\x04"s, {&tagPrinterStatus::cutterError}},
        {"bits of no meaning", "\x81\x13"s, {&tagPrinterStatus::ready}},
        {"silence: not ready", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.rig.clear();
        // For the silent case no answer is set up, so the builder has to give up waiting by
        // itself.
        if (!c.reply.empty()) a.rig.answerOnce("\x01H\r\n", c.reply);
        tagPrinterStatus s{};
        s.size = sizeof s;
        // The call returns 0 even when the printer says nothing. A caller learns of the silence
        // from the ready flag, which stays 0, and not from the result.
        ASSERT_EQ(a.b()->cmdGetPrinterStatus(&s), 0);
        // Goes through all the flags and not just the expected ones, so a bit that sets a second
        // flag by mistake is caught.
        for (auto field : kAllStatusFlags) {
            const bool expected = std::find(c.set.begin(), c.set.end(), field) != c.set.end();
            EXPECT_EQ(s.*field, expected ? 1u : 0u);
        }
    }
}

TEST(GvrAReplies, PrinterNameIsBounded) {
    GvrA a;
    struct Case {
        const char* what;
        std::string reply;
        unsigned int size;
        std::string name;
    };
    // The name ends at the opening bracket, and the blank before it is dropped. In the last row a
    // buffer of 16 takes 15 characters and the terminator, although the reply has 5000 before its
    // bracket.
    const std::vector<Case> cases = {
        {"the blank before the bracket goes", "DMX-400 (1.2.3)\r\n", 64, "DMX-400"},
        {"a reply that starts with the bracket", "(1.2.3)\r\n", 64, ""},
        {"no reply: nothing removed", "", 64, ""},
        {"longer than the buffer", std::string(5000, 'N') + " (x)", 16, std::string(15, 'N')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.reply.empty()) a.rig.answerOnce("\x1dI\x99\r\n", c.reply);
        // Eight extra bytes of '#' follow the size the builder is told about, so a write past that
        // size lands in memory the test owns and can look at.
        std::vector<char> buffer(c.size + 8, '#');
        ASSERT_EQ(a.b()->cmdGetPrinterName(buffer.data(), c.size), 0);
        EXPECT_EQ(std::string(buffer.data()), c.name);
        // The first byte after the stated size: for the buffer of 16 this is index 16, and a
        // terminator written one place too far would replace the '#'.
        EXPECT_EQ(buffer[c.size], '#');
    }
}

TEST(GvrAReplies, ModuleListings) {
    GvrA a;
    // Names are the lines between a "MODULE:" line and its "AVAILABLE BYTES" line; neither of
    // these may be counted as a name.
    a.rig.answerOnce("\x02WF\r\n", "MODULE: RAM\r\nLOGO\r\nAVAILABLE BYTES IN MODULE: 1024\r\n");
    // Names are returned in fixed slots of 260 bytes, so this holds four.
    std::vector<char> names(260 * 4);
    unsigned int count = 0, bytes = 0;
    ASSERT_EQ(a.b()->cmdGetFontFileName(names.data(), names.size(), &count, &bytes), 0);
    EXPECT_EQ(count, 1u);
    // The byte count is that of the slots used, 1 times 260, and not the length of the text.
    EXPECT_EQ(bytes, 260u);
    EXPECT_STREQ(names.data(), "LOGO");

    // Lines that do not belong are mixed in: a heading before the first module, a name of 400
    // characters, longer than a slot, and a name after the last total. None of them may disturb
    // the two totals.
    a.rig.answerOnce("\x02WF\r\n", "HEADING\r\nMODULE: RAM\r\nA1\r\nAVAILABLE BYTES IN MODULE: 2048\r\nMODULE: FLASH\r\n"
                                   "B1\r\nB2\r\n" + std::string(400, 'L') + "\r\nAVAILABLE BYTES IN MODULE: 900000\r\nC1\r\n");
    unsigned int flash = 0, ram = 0;
    // The totals are matched by module name and not by position: the listing gives RAM first,
    // while the call returns flash first.
    ASSERT_EQ(a.b()->cmdGetRemainingMemory(&flash, &ram), 0);
    EXPECT_EQ(flash, 900000u);
    EXPECT_EQ(ram, 2048u);

    std::string many = "MODULE: FLASH\r\n";
    // 150 names, N0 to N149, which is 50 more than the buffer below has slots for.
    for (int i = 0; i < 150; ++i) many += "N" + std::to_string(i) + "\r\n";
    many += "AVAILABLE BYTES IN MODULE: 5\r\n";
    a.rig.answerOnce("\x02WG\r\n", many);
    // Room for exactly 100 slots and one guard byte, which is left out of the size passed on the
    // next line.
    std::vector<char> room(260 * 100 + 1, '#');
    ASSERT_EQ(a.b()->cmdGetImageFileName(room.data(), 260 * 100, &count, &bytes), 0);
    // A listing that does not fit is cut at the last whole slot and still returns 0, so a count
    // equal to the capacity may mean that there were more names.
    EXPECT_EQ(count, 100u);
    // The last slot starts at offset 25740 and holds the hundredth name, which is N99 because the
    // names start at N0.
    EXPECT_STREQ(room.data() + 260 * 99, "N99");
    EXPECT_EQ(room[260 * 100], '#');
}

}  // namespace
}  // namespace bsdktest
