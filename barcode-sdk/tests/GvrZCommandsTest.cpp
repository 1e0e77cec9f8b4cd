// The GvrZ builder's label texts as the printer receives them: exact bytes per operation, from the
// language's own examples and the edges of every table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LanguageCases.h"

namespace bsdktest {
namespace {

// Runs each case on a fresh label (no temporary graphics left) and compares the bytes; a case
// that sends nothing is told by a feed command that follows it alone.
void runCases(GvrZRig& rig, const std::vector<ByteCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.clear();
        // Opens a new label, and the exact frame expected next shows that no delete command for an
        // earlier case's graphics went out ahead of it.
        rig.builder()->cmdSetLabelSize(100, 100);
        rig.sentOnce("^XA^PW100^LL100");
        // Drops the frame from the record, so that the comparison below starts at the case's own
        // first byte.
        rig.clear();
        EXPECT_EQ(c.call(rig.builder()), c.result);
        rig.builder()->cmdFeedLabel();
        // The 3 is the length of "~PH". A case expecting "^XZ" must give "^XZ~PH"; a missing or
        // extra byte moves the marker and fails the comparison.
        EXPECT_EQ(rig.sent(c.bytes.size() + 3), c.bytes + "~PH");
    }
}

TEST(GvrZCommands, LabelFrameFieldsAndShapes) {
    GvrZRig rig;
    // Rows capture this by reference and pass its c_str(), so it has to live until runCases
    // returns.
    const std::string big(500, 'F');
    // Lines are sent as a box from the smaller x and the smaller y, whichever end was given first.
    // From 20,80 to 100,40 the origin is 20,40 and the size 80 x 40, with R for rising to the
    // right. A level or upright line becomes a ^GB whose thin side is the thickness.
    runCases(rig, {
        {"label size", [](auto b) { return b->cmdSetLabelSize(400, 240); }, 0, "^XA^PW400^LL240"},
        {"end of format", [](auto b) { return b->cmdEndFormat(); }, 0, "^XZ"},
        {"print without graphics", [](auto b) { return b->cmdPrintLabels(1, 2); }, 0, "^PQ1,,2^XZ\r\n"},
        {"text: height and width in that order, rotation 270",
         [](auto b) { return b->cmdPrintText(10, 20, "0", "Hi there", 2, 270, 30, 20, 1); }, 0,
         "^A@B,30,20,0^FO10,20^FH_^FDHi^FS"},
        {"text rotation 45 is N", [](auto b) { return b->cmdPrintText(0, 0, "E:ARIAL.TTF", "x", 1, 45, 9, 8, 0); }, 0,
         "^A@N,9,8,E:ARIAL.TTF^FO0,0^FH_^FDx^FS"},
        {"a font name far beyond 300 bytes is sent whole",
         [&](auto b) { return b->cmdPrintText(1, 1, big.c_str(), "y", 1, 0, 9, 8, 0); }, 0,
         "^A@N,9,8," + big + "^FO1,1^FH_^FDy^FS"},
        {"rectangle", [](auto b) { return b->cmdPrintRectangle(1, 2, 3, 4, 5); }, 0, "^FO1,2^GB3,4,5^FS"},
        {"ellipse", [](auto b) { return b->cmdPrintEllipse(1, 2, 30, 40, 5); }, 0, "^FO1,2^GE30,40,5,B^FS"},
        {"horizontal line right to left", [](auto b) { return b->cmdPrintLine(100, 50, 20, 50, 3); }, 0,
         "^FO20,50^GB80,3,3,B,0^FS"},
        {"diagonal rising to the right", [](auto b) { return b->cmdPrintLine(20, 80, 100, 40, 3); }, 0,
         "^FO20,40^GD80,40,3,B,R^FS"},
        {"diagonal falling to the right", [](auto b) { return b->cmdPrintLine(10, 10, 50, 60, 2); }, 0,
         "^FO10,10^GD40,50,2,B,L^FS"},
        {"vertical line", [](auto b) { return b->cmdPrintLine(5, 40, 5, 10, 2); }, 0, "^FO5,10^GB2,30,2,B,0^FS"},
        {"triangle: three lines", [](auto b) { return b->cmdPrintTriangle(0, 0, 10, 0, 0, 10, 1); }, 0,
         "^FO0,0^GB10,1,1,B,0^FS^FO0,0^GB1,10,1,B,0^FS^FO0,0^GD10,10,1,B,R^FS"},
        {"stored image", [](auto b) { return b->cmdPrintStoredImage(7, 8, "E:LOGO.BMP"); }, 0, "^FO7,8^IME:LOGO.BMP^FS"},
        {"stored format with two fields",
         [](auto b) {
             tagKeyValue f[2] = {};
             // The key appears nowhere in the expected text: fields are numbered by their position
             // in the array, from ^FN0.
             std::strcpy(f[0].key, "ignored");
             std::strcpy(f[0].value, "first");
             std::strcpy(f[1].value, "second");
             return b->cmdPrintStoredFormat("E:L.ZPL", f, 2);
         },
         0, "^XA^XFE:L.ZPL^FS^FN0^FDfirst^FS^FN1^FDsecond^FS"},
        {"stored format with an empty field: still closed",
         [](auto b) {
             // Zeroing leaves the first value an empty string. Its ^FN0 must still be written and
             // closed, or the second value would lose its number.
             tagKeyValue f[2] = {};
             std::strcpy(f[1].value, "second");
             return b->cmdPrintStoredFormat("E:L.ZPL", f, 2);
         },
         0, "^XA^XFE:L.ZPL^FS^FN0^FD^FS^FN1^FDsecond^FS"},
    });
}

TEST(GvrZCommands, Barcodes) {
    GvrZRig rig;
    // The last two arguments are the narrow and wide bar widths; ^BY takes the narrow one and
    // their ratio with six decimals, so 3 and 7 give 2.333333. Narrow width 0 would divide by zero
    // and returns 3. In the NUL row the explicit length 46 keeps the literal from ending at the
    // NUL.
    runCases(rig, {
        {"Code 128, rotation 90", [](auto b) { return b->cmdPrintBarcode1D(10, 20, 1, 90, "ABC", 3, 100, 1, 2, 6); }, 0,
         "^FO10,20^BY2,3.000000^BCR,100,Y,N,N,N^FH_^FDABC^FS"},
        {"Code 39, rotation 180", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 2, 180, "AB", 2, 50, 0, 3, 7); }, 0,
         "^FO1,2^BY3,2.333333^B3I,N,50,N,N^FH_^FDAB^FS"},
        {"Code 93, rotation 270", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 3, 270, "AB", 2, 50, 1, 2, 5); }, 0,
         "^FO1,2^BY2,2.500000^BAB,50,Y,N,N^FH_^FDAB^FS"},
        {"EAN-8", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 4, 0, "1234567", 7, 50, 1, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^B8N,50,Y,N^FH_^FD1234567^FS"},
        {"EAN-13", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 5, 0, "590123412345", 12, 50, 1, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^BEN,50,Y,N^FH_^FD590123412345^FS"},
        {"Codabar", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 6, 0, "A12B", 4, 50, 0, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^BKN,N,50,N,N,A,A^FH_^FDA12B^FS"},
        {"Interleaved 2 of 5", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 7, 0, "1234", 4, 50, 0, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^B2N,50,N,N,N^FH_^FD1234^FS"},
        {"UPC-A", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 8, 0, "03600029145", 11, 50, 1, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^BUN,50,Y,N,Y^FH_^FD03600029145^FS"},
        {"UPC-E", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 9, 0, "0425261", 7, 50, 1, 2, 4); }, 0,
         "^FO1,2^BY2,2.000000^B9N,50,Y,N,Y^FH_^FD0425261^FS"},
        {"type 10: no header", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 10, 0, "X", 1, 50, 1, 2, 4); }, 0, "X^FS"},
        {"narrow width 0 has no ratio", [](auto b) { return b->cmdPrintBarcode1D(1, 2, 1, 0, "X", 1, 50, 1, 0, 4); }, 3,
         ""},
        {"data length counts bytes, NUL included",
         [](auto b) { return b->cmdPrintBarcode1D(0, 0, 1, 0, "A\0B", 3, 9, 0, 1, 2); }, 0,
         std::string("^FO0,0^BY1,2.000000^BCN,9,N,N,N,N^FH_^FDA\0B^FS", 46)},
        {"PDF417: row height then security, columns then rows",
         [](auto b) { return b->cmdPrintBarcodePDF417(5, 6, 0, "PDF", 3, 2, 10, 3, 5, 4); }, 0,
         "^FO5,6^BY3^B7N,10,2,4,5,N^FH_^FDPDF^FS"},
        {"QR: model, magnification, error correction letter",
         [](auto b) { return b->cmdPrintBarcodeQR(1, 2, 180, "HELLO", 5, 'M' | 0x4100, 4, 2); }, 0,
         "^FO1,2^BQI,2,4,M^FH_^FDHELLO^FS"},
        {"MaxiCode mode 2", [](auto b) { return b->cmdPrintBarcodeMAXICODE(5, 6, "MAXI", 4, 2); }, 0,
         "^FO5,6^BD2,1,1^FH_^FDMAXI^FS"},
        {"Data Matrix 8 x 18", [](auto b) { return b->cmdPrintBarcodeDMATRIX(0, 0, 0, "DM", 2, 8, 18, 3); }, 0,
         "^FO0,0^BXN,3,,18,8,,,2^FH_^FDDM^FS\r\n"},
        {"Data Matrix 10 x 10, square", [](auto b) { return b->cmdPrintBarcodeDMATRIX(0, 0, 90, "DM", 2, 10, 10, 3); }, 0,
         "^FO0,0^BXR,3,,10,10,,,1^FH_^FDDM^FS\r\n"},
    });
    // Refusals that throw: nothing sent.
    struct Throwing {
        const char* what;
        BuilderCall call;
    };
    // Data Matrix sizes are rows, then columns: 8 x 18 is accepted above while 18 x 8 is refused
    // here, so the order of the two arguments matters.
    const Throwing throwing[] = {
        {"MaxiCode mode 1", [](auto b) { return b->cmdPrintBarcodeMAXICODE(0, 0, "M", 1, 1); }},
        {"MaxiCode mode 7", [](auto b) { return b->cmdPrintBarcodeMAXICODE(0, 0, "M", 1, 7); }},
        {"Data Matrix 11 x 11", [](auto b) { return b->cmdPrintBarcodeDMATRIX(0, 0, 0, "D", 1, 11, 11, 3); }},
        {"Data Matrix 18 x 8", [](auto b) { return b->cmdPrintBarcodeDMATRIX(0, 0, 0, "D", 1, 18, 8, 3); }},
        {"Data Matrix module 0", [](auto b) { return b->cmdPrintBarcodeDMATRIX(0, 0, 0, "D", 1, 10, 10, 0); }},
    };
    for (const auto& t : throwing) {
        SCOPED_TRACE(t.what);
        rig.clear();
        // The return value is dropped inside the lambda; codeOf gives the code of what was thrown.
        EXPECT_EQ(codeOf([&] { t.call(rig.builder()); }), 2u);
        rig.builder()->cmdFeedLabel();
        EXPECT_EQ(rig.sent(3), "~PH");
    }
}

TEST(GvrZCommands, CodePages) {
    GvrZRig rig;
    // The negative values are looked up in a table, while 17 and -1 go straight into the command
    // as numbers, the minus sign included.
    const std::pair<int, const char*> pages[] = {
        {-65291, "^CI36"}, {-65290, "^CI35"}, {-65289, "^CI34"}, {-65288, "^CI27"}, {-65287, "^CI33"},
        {-65286, "^CI31"}, {-65285, "^CI13"}, {-65284, "^CI30"}, {-65283, "^CI29"}, {-65282, "^CI28"},
        {-65281, "^CI0"},  {17, "^CI17"},     {-1, "^CI-1"},
    };
    std::vector<ByteCase> cases;
    // The call runs after this loop has ended, so it needs its own copy of value. The init capture
    // makes one, and C++17 does not let a lambda capture a structured binding by its plain name.
    for (auto [value, text] : pages)
        cases.push_back({text, [value = value](auto b) { return b->cmdSelectPrinterCodepage(value); }, 0, text});
    cases.push_back({"-65292 selects nothing", [](auto b) { return b->cmdSelectPrinterCodepage(-65292); }, 2, ""});
    runCases(rig, cases);
}

// Images: compressed graphics numbered per label, placed with a format of their own, deleted
// after the print and before the next label size.
TEST(GvrZCommands, TemporaryGraphics) {
    GvrZRig rig;
    // Two equal rows of three bytes. Compressed, H repeats the F twice for 0xFF, the comma fills
    // the row with zeros, and the colon repeats the row above: "HF," and ":".
    const unsigned char raster[] = {0xFF, 0, 0, 0xFF, 0, 0};
    rig.builder()->cmdSetLabelSize(100, 100);
    rig.sentOnce("^XA^PW100^LL100");
    rig.clear();
    EXPECT_EQ(rig.builder()->cmdPrintImage(10, 20, 3, 2, raster), 0);
    // The same picture again still gets a new number, PRNBUF1; graphics are not shared within a
    // label.
    EXPECT_EQ(rig.builder()->cmdPrintImage(30, 40, 3, 2, raster), 0);
    // Starting at raster + 2 gives the bytes 0x00 and 0xFF, one per row. This call sends them raw,
    // and it opens the format and sets the position before the download, not after it.
    EXPECT_EQ(rig.builder()->cmdPrintStoredGraphic(1, 2, 1, 2, raster + 2), 0);
    EXPECT_EQ(rig.builder()->cmdPrintLabels(1, 1), 0);
    // Sends the delete format once more ahead of the new frame, although the print already sent
    // one. Numbering then starts again, so the next image is PRNBUF0.
    EXPECT_EQ(rig.builder()->cmdSetLabelSize(400, 240), 0);
    EXPECT_EQ(rig.builder()->cmdPrintImage(0, 0, 3, 2, raster), 0);
    const std::string expected = std::string("~DGR:PRNBUF0.GRF,6,3,HF,\r\n:^XA^FO10,20^XGR:PRNBUF0.GRF,1,1^FS") +
                                 "~DGR:PRNBUF1.GRF,6,3,HF,\r\n:^XA^FO30,40^XGR:PRNBUF1.GRF,1,1^FS" +
                                 "^XA^FO1,2~DGR:PRNBUF2.GRF,2,1," + std::string("\0\xFF", 2) +
                                 "^XGR:PRNBUF2.GRF,1,1^FS" + "^PQ1,,1^XZ\r\n^XA^IDR:PRNBUF*.GRF^XZ\r\n" +
                                 "^XA^IDR:PRNBUF*.GRF^XZ\r\n^XA^PW400^LL240" +
                                 "~DGR:PRNBUF0.GRF,6,3,HF,\r\n:^XA^FO0,0^XGR:PRNBUF0.GRF,1,1^FS";
    EXPECT_EQ(rig.sent(expected.size()), expected);
    // The printer read the compressed and the raw graphic alike.
    EXPECT_EQ(rig.profile().problems(), std::vector<std::string>{});
    // ASSERT, because the next line reads the first label. Three ^XA were sent for the images, yet
    // the peer must see one label holding all three graphics.
    ASSERT_EQ(rig.profile().labels().size(), 1u);
    EXPECT_EQ(rig.profile().labels()[0].graphics.size(), 3u);

    // An empty raster (text turned by 45 degrees) and a busy one.
    rig.clear();
    EXPECT_EQ(rig.builder()->cmdPrintImage(0, 0, 0, 0, nullptr), 3);
    // The raster pointer is valid here, so the zero height alone brings the refusal.
    EXPECT_EQ(rig.builder()->cmdPrintStoredGraphic(0, 0, 4, 0, raster), 3);
    std::vector<unsigned char> busy(2000);
    // Rows are one byte wide and alternate 0x21 and 0x12, so no row equals the one above and no
    // digit repeats within a row: the compression finds nothing to shorten.
    for (size_t i = 0; i < busy.size(); ++i) busy[i] = i % 2 ? 0x12 : 0x21;
    EXPECT_EQ(rig.builder()->cmdPrintImage(0, 0, 1, 2000, busy.data()), 0);
    // PRNBUF0 went to the image after the second label size. The name PRNBUF1 here shows that the
    // two refused calls used up no number.
    rig.sentOnce("^XGR:PRNBUF1.GRF,1,1^FS");
    auto graphics = rig.profile().graphics();
    // Stops the test if the graphic is absent, since the lookup by name below would otherwise add
    // an empty entry and compare that.
    ASSERT_TRUE(graphics.count("R:PRNBUF1.GRF"));
    EXPECT_EQ(graphics["R:PRNBUF1.GRF"].bits, busy);
}

}  // namespace
}  // namespace bsdktest
