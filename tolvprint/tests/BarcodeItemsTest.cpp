// Barcode items drawn on preview pages and read back with zxing-cpp, and their geometry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CTolvprint.h"
#include "Decoders.h"
#include "PageReader.h"
#include "TextMetrics.h"
#include "Tolvprint.h"
#include "barcode/Pdf417.h"

namespace {

using tolv::barcode::test::Decoded;
using tolv::barcode::test::decodeZxing;
using tolv::barcode::test::GreyImage;
using tolvtest::PagePixels;

// Pixels are appended row by row, which gives the y * width + x order that GreyImage and the
// decoders index by.
GreyImage greyOf(const PagePixels& page) {
    GreyImage image;
    image.width = page.width;
    image.height = page.height;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) image.pixels.push_back(static_cast<uint8_t>(page.grey(x, y)));
    return image;
}

// One symbol to draw and what the decoder must read back. The decoded text differs from the data
// where the encoder appends a check digit: UPC-A is given the eleven digits 03600029145 and reads
// back as 036000291452.
struct Symbol {
    int type;  // 1D type code, or 0 for QR Code and -1 for PDF417
    const char* data;
    const char* format;
    const char* decoded;
};
// Type 29 is given all thirteen digits, check digit included, so it reads back unchanged as an
// EAN-13, while type 22 is given twelve and gains the 7.
const Symbol kSymbols[] = {
    {20, "03600029145", "UPCA", "036000291452"},
    {21, "0425261", "UPCE", "04252614"},
    {22, "590123412345", "EAN13", "5901234123457"},
    {23, "9638507", "EAN8", "96385074"},
    {24, "CODE39", "Code39", "CODE39"},
    {25, "12345678", "ITF", "12345678"},
    {26, "A123456B", "Codabar", "A123456B"},
    {27, "CODE93", "Code93", "CODE93"},
    {28, "Label 128!", "Code128", "Label 128!"},
    {29, "9780306406157", "EAN13", "9780306406157"},
    {0, "https://example.com/label?id=42", "QRCode", "https://example.com/label?id=42"},
    {-1, "PDF417 label text 0123456789", "PDF417", "PDF417 label text 0123456789"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Symbol; failures then name the format and data instead of dumping the bytes of the struct.
void PrintTo(const Symbol& s, std::ostream* os) { *os << s.format << " " << s.data; }

// Draws the symbol through the export that takes a zero-terminated string or the one that takes a
// pointer and a length, and returns the library's code. QR Code and PDF417 get a 0 by 0 box, which
// leaves their module size to the settings.
int drawSymbol(const Symbol& s, bool textExport, int x, int y) {
    const std::string data = s.data;
    const int length = static_cast<int>(data.size());
    switch (s.type) {
    case 0:
        return textExport ? TvkDraw2DQRCode(s.data, x, y, 0, 0) : TvkDraw2DQRCode2(data.data(), length, x, y, 0, 0);
    case -1:
        return textExport ? TvkDraw2DPdf417(s.data, x, y, 0, 0) : TvkDraw2DPdf417_2(data.data(), length, x, y, 0, 0);
    default:
        // A square frame, so every item orientation has room for bars and text.
        return textExport ? TvkDraw1DBarcode(s.data, s.type, x, y, 260, 260, 24)
                          : TvkDraw1DBarcode2(data.data(), length, s.type, x, y, 260, 260, 24);
    }
}

// The engine is a single instance shared by the tests, so it is reset both before and after each
// one.
class BarcodeItems : public ::testing::Test {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override {
        // A test may have installed metrics that live on its own stack and are gone by now, so the
        // pointer is dropped before the engine is used again.
        tolv::CTolvprint::instance().setTextMetrics(nullptr);
        tolvtest::resetEngine();
    }
};

// One case per symbol, so the runner spreads them over the cores.
class BarcodeScans : public ::testing::TestWithParam<Symbol> {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override { tolvtest::resetEngine(); }
};

// Each symbol is drawn 4 x 4 x 2 = 32 times, each time on a page of its own, and must decode to
// the same bytes whichever way the page and the item are turned.
TEST_P(BarcodeScans, InEveryPageAndItemOrientationThroughBothExports) {
    const Symbol& s = GetParam();
    for (int page = 0; page < 4; ++page) {
        for (int item = 0; item < 4; ++item) {
            for (bool textExport : {true, false}) {
                const std::string what = std::string(s.format) + " page " + std::to_string(page) + " item " +
                                         std::to_string(item) + (textExport ? " text" : " bytes");
                tolvtest::resetEngine();
                // The page is square so that turning it does not change its size. A 260 dot frame
                // at 60 ends at 320, which leaves 60 white dots on the far side as well, for the
                // quiet zone.
                ASSERT_EQ(TvkStartJob(380, 380, 0, page, 0, "#!#Preview"), 0);
                ASSERT_EQ(TvkSetItemOrientation(item), 0);
                ASSERT_EQ(drawSymbol(s, textExport, 60, 60), 0) << what;
                ASSERT_EQ(TvkCommitJob(), 0);
                // The decoder is limited to the expected format, so a symbol that happens to read
                // as another type does not pass.
                const Decoded d = decodeZxing(greyOf(tolvtest::readPage(0)), s.format);
                EXPECT_TRUE(d.ok) << what;
                EXPECT_EQ(d.bytes, s.decoded) << what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, BarcodeScans, ::testing::ValuesIn(kSymbols),
                         [](const ::testing::TestParamInfo<Symbol>& info) {
                             // The index keeps the names unique, which GoogleTest requires: EAN13
                             // occurs twice in the table and becomes EAN132 and EAN139.
                             return std::string(info.param.format) + std::to_string(info.index);
                         });

// Checks the bytes that reach the symbol for each value of textEncoding, with both of the
// two-dimensional text exports.
TEST_F(BarcodeItems, TextEncodingsOfTheTextExports) {
    // Some literals are split after a hex escape because a following e or b would otherwise be
    // taken as another hex digit. The UTF-16 case passes an explicit length of 4, since a plain
    // literal would end at its first zero byte.
    struct Case {
        int encoding;
        const char* text;
        std::string bytes;
    } cases[] = {
        {2, "Grüße", "Gr\xC3\xBC\xC3\x9F" "e"},
        {1, "AB", std::string("A\0B\0", 4)},  // UTF-16: twice the bytes
        {0, "Gr\xFC\xDF" "e", "Gr\xFC\xDF" "e"},  // bytes as given
        {2, "a\xFF" "b", "a\xEF\xBF\xBD" "b"},    // invalid UTF-8 becomes U+FFFD
    };
    for (const Case& c : cases) {
        for (bool qr : {true, false}) {
            tolvtest::resetEngine();
            ASSERT_EQ(TvkStartJob(400, 400, 0, 0, 0, "#!#Preview"), 0);
            // Written straight into the engine's settings, and before the draw call, which is
            // where the text is converted.
            tolv::CTolvprint::instance().settings.textEncoding = static_cast<uint8_t>(c.encoding);
            ASSERT_EQ(qr ? TvkDraw2DQRCode(c.text, 40, 40, 0, 0) : TvkDraw2DPdf417(c.text, 40, 40, 0, 0), 0);
            ASSERT_EQ(TvkCommitJob(), 0);
            const Decoded d = decodeZxing(greyOf(tolvtest::readPage(0)), qr ? "QRCode" : "PDF417");
            ASSERT_TRUE(d.ok) << c.encoding << (qr ? " QR" : " PDF417");
            // Both sides are std::string, so zero bytes and length count: AB in UTF-16 must come
            // back as the four bytes 41 00 42 00.
            EXPECT_EQ(d.bytes, c.bytes) << c.encoding << (qr ? " QR" : " PDF417");
        }
    }
}

// Text measured as a fixed-pitch font: 7 dots a character, lines as high as asked.
class FixedMetrics : public tolv::TextMetrics {
public:
    double height(const std::string&, const tolv::FontSpec& font, double) override { return font.sizePx; }
    // Counts bytes, not characters: the eight digits of the geometry test measure 56 dots, while a
    // two-byte UTF-8 letter would count as 14.
    double width(const std::string& text, const tolv::FontSpec&) override { return 7.0 * text.size(); }
};

// Rows of the page that hold ink, within the columns [x0, x1).
std::vector<bool> inkRows(const PagePixels& page, int x0, int x1) {
    std::vector<bool> rows(static_cast<size_t>(page.height), false);
    for (int y = 0; y < page.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (page.grey(x, y) < 128) rows[static_cast<size_t>(y)] = true;
    return rows;
}

// Checks how the box height is shared between bars and text. With 100 rows and 30 for text, 68 go
// to the bars and 2 to the gap. With 33 rows the text has no room, so it is dropped and the bars
// take all 33. With a text height of 0 the bars take the whole box.
TEST_F(BarcodeItems, OneDimensionalGeometry) {
    FixedMetrics metrics;
    // The engine keeps a pointer to this local object; TearDown clears it even when an assertion
    // ends the test early.
    tolv::CTolvprint::instance().setTextMetrics(&metrics);
    struct Case {
        int height, textHeight;
        int barRows;     // rows of bars from the top of the box
        bool text;       // a text line below the bars and the gap
    } cases[] = {{100, 30, 68, true}, {33, 30, 33, false}, {60, 0, 60, false}};
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(400, 200, 0, 0, 0, "#!#Preview"), 0);
        ASSERT_EQ(TvkDraw1DBarcode("12345678", 28, 20, 20, 0, c.height, c.textHeight), 0);
        ASSERT_EQ(TvkCommitJob(), 0);
        const PagePixels page = tolvtest::readPage(0);
        const PagePixels::Box ink = page.inkBox();
        ASSERT_GT(ink.w, 0);
        EXPECT_EQ(ink.x, 20) << c.height;
        EXPECT_EQ(ink.y, 20) << c.height;
        // A column through the first bar: bars from row 20 for barRows rows.
        int barTop = -1, barEnd = -1;
        // barEnd is one past the last dark row in this column, so the difference is a row count.
        // Ink further down in the same column would be counted too.
        for (int y = 0; y < page.height; ++y) {
            if (page.grey(20, y) < 128) {
                if (barTop < 0) barTop = y;
                barEnd = y + 1;
            }
        }
        EXPECT_EQ(barTop, 20) << c.height;
        EXPECT_EQ(barEnd - barTop, c.barRows) << c.height;
        const std::vector<bool> rows = inkRows(page, ink.x, ink.x + ink.w);
        EXPECT_FALSE(rows[static_cast<size_t>(20 + c.barRows)]) << c.height;  // the gap
        bool textBelow = false;
        // Starts after the two gap rows: in the first case rows 90 to 119 are searched for text.
        // In the other cases the start already lies past the box, so textBelow stays false.
        for (int y = 20 + c.barRows + 2; y < 20 + c.height; ++y) textBelow |= rows[static_cast<size_t>(y)];
        EXPECT_EQ(textBelow, c.text) << c.height;
        // Nothing may spill below the box; without text this also covers the rows where a text
        // line would have appeared.
        for (int y = 20 + c.height; y < page.height; ++y) EXPECT_FALSE(rows[static_cast<size_t>(y)]) << y;
    }
}

// Two characters fit the smallest QR Code, 21 modules a side. The module size is a whole number of
// dots, rounded down: 100 / 21 gives 4 and a side of 84, and 70 / 21 gives 3 and a side of 63, so
// the symbol can be smaller than its box but not larger.
TEST_F(BarcodeItems, QrModulesFollowTheBox) {
    struct Case {
        int w, h, side;
    } cases[] = {
        {0, 0, 42},      // qrModuleSize 2 x 21 modules
        {100, 100, 84},  // 4 dots a module
        {200, 50, 42},   // the smaller side limits: 50 / 21 = 2
        {0, 70, 63},     // the one side given
    };
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(300, 300, 0, 0, 0, "#!#Preview"), 0);
        ASSERT_EQ(TvkDraw2DQRCode("QR", 10, 10, c.w, c.h), 0);
        ASSERT_EQ(TvkCommitJob(), 0);
        // The finder patterns reach the edges of the symbol, so the ink box is its full side
        // without any quiet zone.
        const PagePixels::Box ink = tolvtest::readPage(0).inkBox();
        EXPECT_EQ(ink.w, c.side) << c.w << "x" << c.h;
        EXPECT_EQ(ink.h, c.side) << c.w << "x" << c.h;
    }
}

// Runs the PDF417 encoder directly to learn how many modules and rows this text needs, then
// expects the drawn item to be exactly that many times 2 dots wide and 6 dots high.
TEST_F(BarcodeItems, Pdf417WithoutABoxHasTwoDotModulesAndSixDotRows) {
    const char* text = "PDF417 module size";
    tolv::barcode::Pdf417Params p;
    tolv::barcode::Pdf417::pdf417Init(&p);
    p.text = text;
    p.textLength = static_cast<int16_t>(std::strlen(text));
    tolv::barcode::Pdf417::pdf417PaintCode(&p);
    ASSERT_EQ(p.error, 0);
    // Both sizes are copied out before pdf417Free releases what the encoder holds.
    const int columns = p.bitColumns;
    const int rows = p.codeRows;
    tolv::barcode::Pdf417::pdf417Free(&p);
    ASSERT_EQ(TvkStartJob(600, 400, 0, 0, 0, "#!#Preview"), 0);
    ASSERT_EQ(TvkDraw2DPdf417(text, 10, 10, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    const PagePixels::Box ink = tolvtest::readPage(0).inkBox();
    // PDF417 rows begin and end with a bar, so the ink box spans the whole symbol.
    EXPECT_EQ(ink.w, 2 * columns);
    EXPECT_EQ(ink.h, 6 * rows);
}

// The calls run while the table is being initialised, in the order listed and all in the same job.
// A refusal must therefore leave the job usable: the 100 byte barcode is expected to succeed right
// after five refused ones.
TEST_F(BarcodeItems, BadInputGetsItsCode) {
    ASSERT_EQ(TvkStartJob(400, 400, 0, 0, 0, "#!#Preview"), 0);
    // One byte over the limit; the table drops one character to test the longest data that is
    // accepted.
    const std::string long1D(101, '1');
    const std::string longPdf(1109, 'A');
    const std::string longQr(7100, '7');  // more digits than version 40 holds
    const std::string hugeFont(300, 'F');
    struct Case {
        const char* what;
        int result;
        int got;
    } cases[] = {
        {"1D null text", 1, TvkDraw1DBarcode(nullptr, 28, 0, 0, 100, 50, 0)},
        {"1D null bytes", 1, TvkDraw1DBarcode2(nullptr, 4, 28, 0, 0, 100, 50, 0)},
        {"1D negative length", 1, TvkDraw1DBarcode2("1234", -1, 28, 0, 0, 100, 50, 0)},
        {"1D negative width", 1, TvkDraw1DBarcode("1234", 28, 0, 0, -1, 50, 0)},
        {"1D 101 bytes", 1, TvkDraw1DBarcode(long1D.c_str(), 28, 0, 0, 0, 50, 0)},
        {"1D 100 bytes", 0, TvkDraw1DBarcode(long1D.substr(1).c_str(), 28, 0, 0, 0, 50, 0)},
        {"1D invalid UTF-8 as bytes", 0, TvkDraw1DBarcode("a\xFF" "b", 28, 0, 60, 0, 50, 12)},
        {"QR null text", 1, TvkDraw2DQRCode(nullptr, 0, 0, 0, 0)},
        {"QR negative height", 1, TvkDraw2DQRCode("x", 0, 0, 0, -5)},
        {"QR null bytes", 1, TvkDraw2DQRCode2(nullptr, 3, 0, 0, 0, 0)},
        {"QR beyond version 40", 1, TvkDraw2DQRCode(longQr.c_str(), 0, 0, 0, 0)},
        {"PDF417 null text", 1, TvkDraw2DPdf417(nullptr, 0, 0, 0, 0)},
        {"PDF417 1109 bytes", 1, TvkDraw2DPdf417_2(longPdf.data(), 1109, 0, 0, 0, 0)},
        {"PDF417 negative width", 1, TvkDraw2DPdf417("x", 0, 0, -1, 0)},
        {"text null", 1, TvkDrawText(nullptr, 0, 0, 100, 50, nullptr, 0, 0)},
        {"text no width", 1, TvkDrawText("x", 0, 0, 0, 50, nullptr, 0, 0)},
        {"text invalid UTF-8", 0, TvkDrawText("a\xFF\xFE" "b", 0, 100, 100, 50, nullptr, 0, 0)},
        {"text font name of 300 characters", 0, TvkDrawText("x", 0, 200, 100, 50, hugeFont.c_str(), 0, 0)},
        {"text negative font height", 0, TvkDrawText("x", 0, 300, 100, 50, nullptr, -20, 0)},
    };
    // The drawing is already done here; this only compares the codes, so one mismatch does not
    // hide the others.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.result) << c.what;
}

// A refused or unplaceable 1D item opens no page: the codes are the input's and the mapping's,
// and the job has nothing to end or commit afterwards.
TEST_F(BarcodeItems, ARefusedOneDimensionalItemOpensNoPage) {
    // The expected codes also fix the order of the checks. Data that is too long gives 1 even with
    // no job or with a page that has no width, so the input is judged before the 3 for the missing
    // printer or the 6 for the page can arise.
    const std::string tooLong(101, '1');
    const std::string fine = "12345";
    enum Job { kNone, kPreview, kTurnedNoWidth };
    struct Case {
        const char* what;
        Job job;
        // Refers to one of the two strings above, which outlive the table.
        const std::string& data;
        int type;
        int result;
        int endPage;  // TvkEndPage after the item
        int commit;   // TvkCommitJob after that
    } cases[] = {
        {"no job, no printer, refused data", kNone, tooLong, 28, 1, 5, 5},
        {"no job, no printer, good data", kNone, fine, 28, 3, 5, 5},
        {"preview, refused data", kPreview, tooLong, 28, 1, 5, 5},
        {"preview, good data", kPreview, fine, 28, 0, 0, 0},
        {"turned preview without a width, good data", kTurnedNoWidth, fine, 28, 6, 5, 5},
        {"turned preview without a width, refused data", kTurnedNoWidth, tooLong, 28, 1, 5, 5},
    };
    // kNone takes neither branch below, so the draw call finds no job started.
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        if (c.job == kPreview) {
            ASSERT_EQ(TvkStartJob(400, 240, 0, 0, 0, "#!#Preview"), 0);
        } else if (c.job == kTurnedNoWidth) {
            // A quarter-turned label 400 long and 0 high: the page has no width.
            ASSERT_EQ(TvkStartJob(400, 0, 0, 1, 0, "#!#Preview"), 0);
        }
        EXPECT_EQ(TvkDraw1DBarcode2(c.data.data(), static_cast<int>(c.data.size()), c.type, 10, 10, 300, 100, 24),
                  c.result)
            << c.what;
        // Ending the page comes before the commit and shows whether the item opened one: 0 after
        // the good preview item, 5 in the other cases. The commit then answers 5 as well, even
        // where a job was started, because it holds no page.
        EXPECT_EQ(TvkEndPage(), c.endPage) << c.what;
        EXPECT_EQ(TvkCommitJob(), c.commit) << c.what;
    }
}

// Drawing a one-dimensional item must leave the label settings as they were, whether the item is
// accepted or refused.
TEST_F(BarcodeItems, TheSettingsRecordIsWholeAfterEveryOneDimensionalItem) {
    ASSERT_EQ(TvkStartJob(400, 400, 0, 0, 0, "#!#Preview"), 0);
    // Orientation and alignment are given nonzero values so that a call that left either at 0
    // would show in the comparison.
    ASSERT_EQ(TvkSetItemOrientation(1), 0);
    ASSERT_EQ(TvkSetItemHorizontalAlignment(2), 0);
    ASSERT_EQ(TvkDrawRectangle(0, 0, 10, 10, 1), 0);  // the page is open: no implicit job below
    // A copy, not a reference; a reference would compare the record with itself.
    const tolv::LabelSettings before = tolv::CTolvprint::instance().settings;
    const std::string tooLong(101, '1');
    struct Call {
        int type;
        std::string data;
        int height, textHeight;
    } calls[] = {{28, "12345", 100, 30}, {22, "590123412345", 120, 20}, {20, "03600029145+12", 120, 20},
                 {28, tooLong, 100, 30}, {24, "abc", 10, 30}, {25, "", 50, 0}};
    for (const Call& c : calls) {
        // The result is ignored on purpose, as the list mixes good data with data that is too
        // long, a box lower than its text and empty data; only the settings matter here.
        TvkDraw1DBarcode2(c.data.data(), static_cast<int>(c.data.size()), c.type, 20, 20, 300, c.height, c.textHeight);
        EXPECT_TRUE(tolv::CTolvprint::instance().settings == before) << c.type << " " << c.data;
    }
}

}  // namespace
