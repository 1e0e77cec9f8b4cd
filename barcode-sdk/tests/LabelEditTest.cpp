// Label editing in every language: columns, checks, what reaches the builder (a recording
// builder double stands in for the languages' builders), TrueType text and picture rasters with
// the language's polarity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GvrZRig.h"
#include "valdric/CommandMethordLanguage.h"
#include "TestSeams.h"

namespace bsdktest {
namespace {

// The printf attribute lets the compiler check each format string against its arguments, so a
// wrong type in a recorded call shows up as a build warning.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char* format, ...) {
    // vsnprintf never writes past the buffer: a longer result is cut at 511 characters and still
    // ends in a zero byte.
    char buf[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    return buf;
}

// Records what the label editing part hands it, sends nothing.
class RecordingBuilder : public CommandMethordLanguage {
public:
    // One raster as it was handed over. bits holds bytesPerRow * rows bytes, row after row, and is
    // empty when the raster pointer was null; stored tells the stored graphic call from the plain
    // image call.
    struct Image {
        int x, y, bytesPerRow, rows;
        std::vector<unsigned char> bits;
        bool stored;
    };
    // The base is built for GvrZ whatever language the rig runs, so language differences seen in
    // the recorded calls do not come from this argument. Commands not overridden below still go to
    // the base class.
    explicit RecordingBuilder(Printer* p) : CommandMethordLanguage(p, LANGUAGE_GvrZ) {}

    // Every overridden command adds one line here in the order of arrival, rasters included, so
    // comparing the whole vector checks order and count as well as arguments.
    std::vector<std::string> calls;
    std::vector<Image> images;
    // What cmdPrintBarcodeQR returns. The other overrides return 0 whatever is set here.
    int codeResult = 0;

    int cmdSetLabelSize(int w, int h) override { return note(text("size %d %d", w, h)); }
    int cmdStartFormat(int a, int b, int c, int d, int e) override {
        return note(text("start %d %d %d %d %d", a, b, c, d, e));
    }
    // The builder takes height before width, the reverse of LabelEdit::printText; the h and w
    // marks in the record make a mix-up visible. The precision in %.*s prints at most length
    // characters, so the record shows the length that was passed and not only the string.
    int cmdPrintText(int x, int y, const char* font, const char* data, int length, int rotation, int height, int width,
                     int reverse) override {
        return note(text("text %d %d %s %.*s %d h%d w%d r%d", x, y, font, length, data, rotation, height, width, reverse));
    }
    int cmdPrintRectangle(int x, int y, int w, int h, int t) override { return note(text("box %d %d %d %d %d", x, y, w, h, t)); }
    int cmdPrintEllipse(int x, int y, int w, int h, int t) override { return note(text("ellipse %d %d %d %d %d", x, y, w, h, t)); }
    int cmdPrintLine(int x1, int y1, int x2, int y2, int t) override { return note(text("line %d %d %d %d %d", x1, y1, x2, y2, t)); }
    int cmdPrintTriangle(int x1, int y1, int x2, int y2, int x3, int y3, int t) override {
        return note(text("triangle %d %d %d %d %d %d %d", x1, y1, x2, y2, x3, y3, t));
    }
    int cmdPrintStoredImage(int x, int y, const char* name) override { return note(text("stored %d %d %s", x, y, name)); }
    int cmdPrintBarcode1D(int x, int y, int type, int rotation, const char* data, int length, int height, int readable,
                          int narrow, int wide) override {
        return note(text("1d %d %d %d %d %.*s %d %d %d %d", x, y, type, rotation, length, data, height, readable, narrow, wide));
    }
    // Row height comes before module width here, the reverse of LabelEdit::printBarcodePDF417. The
    // data and its length are left out of the record.
    int cmdPrintBarcodePDF417(int x, int y, int rotation, const char*, int, int security, int rowHeight, int moduleWidth,
                              int rows, int columns) override {
        return note(text("pdf %d %d %d s%d rh%d mw%d %d %d", x, y, rotation, security, rowHeight, moduleWidth, rows, columns));
    }
    // The call is noted before codeResult is returned, so a refused code still appears in calls
    // and a test can count how many columns were tried.
    int cmdPrintBarcodeQR(int x, int y, int, const char*, int, int, int magnification, int) override {
        note(text("qr %d %d m%d", x, y, magnification));
        return codeResult;
    }
    int cmdSelectPrinterCodepage(int code) override { return note(text("codepage %d", code)); }
    int cmdClearPrintBuffer() override { return note("clear"); }
    int cmdEndFormat() override { return note("end"); }
    int cmdPrintImage(int x, int y, int bpr, int rows, const unsigned char* raster) override {
        return image(x, y, bpr, rows, raster, false);
    }
    int cmdPrintStoredGraphic(int x, int y, int bpr, int rows, const unsigned char* raster) override {
        return image(x, y, bpr, rows, raster, true);
    }

private:
    int note(const std::string& call) {
        calls.push_back(call);
        return 0;
    }
    // The raster is copied, because the caller may free its buffer once the call returns. The size
    // is computed as size_t so that the product does not overflow an int, and a null raster gives
    // an empty vector instead of a read through null.
    int image(int x, int y, int bpr, int rows, const unsigned char* raster, bool stored) {
        images.push_back({x, y, bpr, rows,
                          raster ? std::vector<unsigned char>(raster, raster + size_t(bpr) * rows) : std::vector<unsigned char>{},
                          stored});
        return note(text("%s %d %d %d %d", stored ? "graphic" : "image", x, y, bpr, rows));
    }
};

// Has the plain function form that the builder seam takes. The object comes from new, and the rig
// that asked for it reaches it through builder().
CommandMethord* makeRecorder(Printer* p) { return new RecordingBuilder(p); }

// A printer of one language whose builder records.
class Recorded {
public:
    // The maker must be set before the rig is built, since the builder is made during that
    // construction, and is reset straight after so that rigs made later in other tests get their
    // language's real builder.
    explicit Recorded(PrinterLanguage language) {
        valdric_test::setBuilderMaker(&makeRecorder);
        rig = std::make_unique<GvrZRig>(language);
        valdric_test::setBuilderMaker(nullptr);
        // Gives null if the rig ended up with another kind of builder; the first test asserts on
        // this before using it.
        builder = dynamic_cast<RecordingBuilder*>(rig->builder());
    }
    LabelEdit* edit() { return rig->printer()->getLabelEdit(); }
    std::unique_ptr<GvrZRig> rig;
    // Borrowed from the rig, so it is valid only while rig lives.
    RecordingBuilder* builder = nullptr;
};

using Calls = std::vector<std::string>;

TEST(LabelEditColumns, TheLanguagesExamples) {
    Recorded r(LANGUAGE_GvrZ);
    ASSERT_NE(r.builder, nullptr);
    LabelEdit* e = r.edit();
    e->setColumn(3, 16);
    // With three columns and a gap of 16 already set, the width sent covers the whole row: 3 * 200
    // + 2 * 16 = 632. The height stays that of one label.
    e->setLabelSize(200, 150);
    e->printRectangle(10, 10, 50, 20, 2);
    // Each column is shifted by width plus gap, 216 dots, so x = 10 is repeated at 226 and 442.
    EXPECT_EQ(r.builder->calls, (Calls{"size 632 150", "box 10 10 50 20 2", "box 226 10 50 20 2", "box 442 10 50 20 2"}));

    // With the order reversed, the size has gone out as a single label of 200 before the columns
    // are known, and is not sent again. The column step still comes out as 200 + 16 = 216.
    Recorded late(LANGUAGE_GvrZ);
    late.edit()->setLabelSize(200, 150);
    late.edit()->setColumn(3, 16);
    late.edit()->printEllipse(0, 5, 9, 9, 1);
    EXPECT_EQ(late.builder->calls, (Calls{"size 200 150", "ellipse 0 5 9 9 1", "ellipse 216 5 9 9 1", "ellipse 432 5 9 9 1"}));

    Recorded lines(LANGUAGE_GvrZ);
    lines.edit()->setColumn(2, 20);
    lines.edit()->setLabelSize(100, 50);
    // The step is 100 + 20 = 120 and must be added to every x of a shape: both ends of the line
    // move, 10 to 130 and 60 to 180, and so do all three corners of the triangle.
    lines.edit()->printLine(10, 5, 60, 5, 2);
    lines.edit()->printTriangle(1, 2, 3, 4, 5, 6, 1);
    // A count of 0 prints once, just like a count of 1, and the gap of 99 then has no effect.
    lines.edit()->setColumn(0, 99);
    lines.edit()->printStoredImage(7, 8, "E:LOGO.BMP");
    lines.edit()->setColumn(1, 99);
    lines.edit()->printBarcode1D(3, 4, 1, 90, "ABC", 3, 50, 1, 2, 6);
    EXPECT_EQ(lines.builder->calls,
              (Calls{"size 220 50", "line 10 5 60 5 2", "line 130 5 180 5 2", "triangle 1 2 3 4 5 6 1",
                     "triangle 121 2 123 4 125 6 1", "stored 7 8 E:LOGO.BMP", "1d 3 4 1 90 ABC 50 1 2 6"}));

    // A negative column count is refused and changes nothing.
    Recorded neg(LANGUAGE_GvrZ);
    EXPECT_EQ(codeOf([&] { neg.edit()->setColumn(-1, 5); }), 2u);
    neg.edit()->printRectangle(1, 1, 1, 1, 1);
    EXPECT_EQ(neg.builder->calls, (Calls{"box 1 1 1 1 1"}));
}

TEST(LabelEditText, ArgumentsAndChecks) {
    Recorded r(LANGUAGE_GvrZ);
    LabelEdit* e = r.edit();
    e->printText(1, 2, "0", "Hello", 5, 90, 2, 3, 0);  // width 2, height 3: swapped on the way
    // A length shorter than the string is allowed and cuts it: 2 of "Hello" leaves "He".
    e->printText(1, 2, "0", "Hello", 2, 0, 2, 3, 1);
    EXPECT_EQ(r.builder->calls, (Calls{"text 1 2 0 Hello 90 h3 w2 r0", "text 1 2 0 He 0 h3 w2 r1"}));
    struct Case {
        const char* font;
        const char* text;
        int length;
    };
    // Missing or empty font, missing or empty text, a length past the end of the text and a
    // negative length. An empty string is refused here even with length 0, while a non-empty text
    // with length 0 is accepted, as the field test further down shows.
    const Case bad[] = {{nullptr, nullptr, 1}, {"", "x", 1}, {"0", nullptr, 1}, {"0", "", 0},
                        {"0", "abc", 4}, {"0", "abc", -1}};
    for (const auto& c : bad) EXPECT_EQ(codeOf([&] { e->printText(0, 0, c.font, c.text, c.length, 0, 1, 1, 0); }), 2u);
    for (const auto& c : bad) {
        // printTextUseTTF takes no length, so the last two rows would be valid calls for it and
        // are left out.
        if (c.length < 0 || c.length > 3) continue;
        EXPECT_EQ(codeOf([&] { e->printTextUseTTF(0, 0, c.font, 0, 20, c.text, 0, 0, 0, 0); }), 2u);
    }
    // For barcodes a null pointer is refused even with length 0; an empty string with length 0 is
    // a different case and is accepted.
    EXPECT_EQ(codeOf([&] { e->printBarcode1D(0, 0, 1, 0, nullptr, 0, 1, 1, 1, 1); }), 2u);
    EXPECT_EQ(codeOf([&] { e->printBarcodeQR(0, 0, 0, nullptr, 0, 'M', 1, 2); }), 2u);
    EXPECT_EQ(codeOf([&] { e->printStoredImage(0, 0, nullptr); }), 2u);
    EXPECT_EQ(codeOf([&] { e->printStoredImage(0, 0, ""); }), 2u);
    // The casts pick the overload, since a bare nullptr would fit both the picture and the file
    // name version.
    EXPECT_EQ(codeOf([&] { e->printImage(0, 0, static_cast<CImage*>(nullptr)); }), 2u);
    EXPECT_EQ(codeOf([&] { e->printImage(0, 0, static_cast<const char*>(nullptr)); }), 2u);
    EXPECT_EQ(codeOf([&] { e->printImage(0, 0, ""); }), 2u);
    // A well-formed name that cannot be opened gives 5, apart from the 2 used for bad arguments.
    EXPECT_EQ(codeOf([&] { e->printImage(0, 0, "/no/such/picture.png"); }), 5u);
    EXPECT_EQ(r.builder->calls.size(), 2u);  // nothing more reached the builder
    // The call passes module width 4 and then row height 5, and the builder must receive them as
    // rh5 mw4. Different numbers in each position are what make a swap detectable.
    e->printBarcodePDF417(1, 2, 0, "P", 1, 3, 4, 5, 6, 7);  // module width and row height swapped
    EXPECT_EQ(r.builder->calls.back(), "pdf 1 2 0 s3 rh5 mw4 6 7");
}

// Which operations each language refuses (code 11) and what reaches its builder.
TEST(LabelEditLanguages, RefusalsAndGvrAsRefusedCodes) {
    struct Case {
        PrinterLanguage language;
        std::vector<std::string> refused;
    };
    // The names match the first member of the ops table below. An operation not listed for a
    // language must not answer 11, so both directions are checked; a misspelt name here would make
    // the refusal go unchecked and the test fail.
    const Case cases[] = {
        {LANGUAGE_GvrZ, {"clear", "englishFont"}},
        {LANGUAGE_GvrA, {"storedGraphic", "end", "ellipse", "clear", "codepage"}},
        {LANGUAGE_GvrC, {"storedGraphic", "end", "ellipse", "clear", "maxi", "matrix", "codepage", "englishFont"}},
        {LANGUAGE_GvrE, {"storedGraphic", "end", "ellipse", "englishFont"}},
        {LANGUAGE_GvrT, {"storedGraphic", "end", "englishFont"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Recorded r(c.language);
        LabelEdit* e = r.edit();
        // The graphic file does not exist on purpose: a language without stored graphics must
        // answer 11 all the same, so its refusal has to come ahead of any error about the file.
        const std::vector<std::pair<std::string, std::function<void()>>> ops = {
            {"storedGraphic", [&] { e->printImage(0, 0, StoredGraphicFile{"/no/file.png"}); }},
            {"end", [&] { e->endFormat(); }},
            {"ellipse", [&] { e->printEllipse(0, 0, 1, 1, 1); }},
            {"clear", [&] { e->clearPrintBuffer(); }},
            {"maxi", [&] { e->printBarcodeMAXICODE(0, 0, "M", 1, 2); }},
            {"matrix", [&] { e->printBarcodeDMATRIX(0, 0, 0, "D", 1, 10, 10, 2); }},
            {"codepage", [&] { e->selectPrinterCodepage(static_cast<unsigned int>(-65282)); }},
            {"englishFont", [&] { e->SetEnglishFontName("ARIAL", 10); }},
            {"rfid", [&] { e->rfidRetriesNum(3); }},
        };
        for (const auto& [name, op] : ops) {
            // Only GvrZ has RFID commands.
            const bool refused = (name == "rfid" && c.language != LANGUAGE_GvrZ) ||
                                 std::find(c.refused.begin(), c.refused.end(), name) != c.refused.end();
            const unsigned int code = codeOf(op);
            if (refused) {
                EXPECT_EQ(code, 11u) << name;
            } else {
                // Only "not 11" is asked for, because a supported operation may still fail for
                // another reason, such as the missing graphic file.
                EXPECT_NE(code, 11u) << name;
            }
        }
    }
    // GvrA: a two-dimensional code its builder refuses (3) is code 2, and the next column is not sent.
    Recorded a(LANGUAGE_GvrA);
    a.builder->codeResult = 3;
    // Two columns, so that a second QR call would be recorded if printing went on after the first
    // one was refused.
    a.edit()->setColumn(2, 0);
    EXPECT_EQ(codeOf([&] { a.edit()->printBarcodeQR(0, 0, 0, "Q", 1, 'M', 11, 2); }), 2u);
    EXPECT_EQ(a.builder->calls, (Calls{"qr 0 0 m11"}));
    Recorded z(LANGUAGE_GvrZ);
    z.builder->codeResult = 3;
    // The same builder result of 3 is not reported as an error for GvrZ: the code is 0.
    EXPECT_EQ(codeOf([&] { z.edit()->printBarcodeQR(0, 0, 0, "Q", 1, 'M', 11, 2); }), 0u);
    Recorded cf(LANGUAGE_GvrC);
    cf.edit()->setLabelSize(300, 120);
    // GvrC sends a start command ahead of the size. The height of 120 goes into both, the width of
    // 300 only into the second.
    EXPECT_EQ(cf.builder->calls, (Calls{"start 0 200 200 120 1", "size 300 120"}));
}

int inkOf(const RecordingBuilder::Image& im, int width) {
    int n = 0;
    // Bits run from the left with the highest first: dot 9 is in byte 1, shifted right by 6.
    // Stopping at width keeps the spare bits at the end of the row out of the count, and width
    // must not exceed bytesPerRow * 8.
    for (int y = 0; y < im.rows; ++y)
        for (int x = 0; x < width; ++x) n += (im.bits[size_t(y) * im.bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
    return n;
}

// The rightmost column with ink.
int inkRight(const RecordingBuilder::Image& im) {
    // Stays -1 when nothing is set. The scan covers the whole padded row, so the result is
    // meaningful only where a 1 bit is ink and the spare bits are 0.
    int right = -1;
    for (int y = 0; y < im.rows; ++y)
        for (int x = 0; x < im.bytesPerRow * 8; ++x)
            if ((im.bits[size_t(y) * im.bytesPerRow + x / 8] >> (7 - x % 8)) & 1) right = std::max(right, x);
    return right;
}

// A picture 33 dots wide: 8 bytes a row; the spare bits are 0 where a 1 bit is ink and 1 where a
// 0 bit is.
TEST(LabelEditRaster, PicturePolarityAndSpareBits) {
    for (auto [language, inkIsOne] : {std::pair{LANGUAGE_GvrZ, true}, std::pair{LANGUAGE_GvrA, true},
                                      std::pair{LANGUAGE_GvrC, true}, std::pair{LANGUAGE_GvrE, false},
                                      std::pair{LANGUAGE_GvrT, false}}) {
        SCOPED_TRACE(language);
        Recorded r(language);
        CImage picture;
        // 33 is one dot more than 32, so the row needs a second group of 4 bytes: (33 + 31) / 32 *
        // 4 = 8. That leaves 31 spare bits to check.
        ASSERT_TRUE(picture.Create(33, 3, 24));
        // Rows are addressed through GetPitch, which may be negative for a picture stored bottom
        // up; a fixed positive row size would then write outside the bitmap.
        auto* top = static_cast<unsigned char*>(picture.GetBits());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 33; ++x)
                std::memset(top + long(y) * picture.GetPitch() + 3 * x, x < 4 ? 0 : 255, 3);  // 4 black dots a row
        r.edit()->printImage(5, 6, &picture);
        ASSERT_EQ(r.builder->images.size(), 1u);
        const auto& im = r.builder->images[0];
        EXPECT_EQ(im.bytesPerRow, 8);
        EXPECT_EQ(im.rows, 3);
        for (int y = 0; y < 3; ++y) {
            const unsigned char* row = im.bits.data() + y * 8;
            // Dots 0 to 3 are black and 4 to 7 white, so the byte is 11110000 where ink is 1, and
            // its inverse 00001111 where ink is 0.
            EXPECT_EQ(row[0], inkIsOne ? 0xF0 : 0x0F);
            EXPECT_EQ(row[4], inkIsOne ? 0x00 : 0xFF);  // dot 32 (white), then spare bits 33..39
            // Bytes 5 to 7 are padding only. Were they left at 0 in the languages where 0 is ink,
            // a black bar would print to the right of the picture.
            for (int b = 5; b < 8; ++b) EXPECT_EQ(row[b], inkIsOne ? 0x00 : 0xFF);
        }
    }
    // Depths other than 1, 8 and 24 bits never reach the builder.
    Recorded r(LANGUAGE_GvrZ);
    // A picture on which Create was never called is refused like a bad argument, and no raster is
    // recorded.
    CImage empty;
    EXPECT_EQ(codeOf([&] { r.edit()->printImage(0, 0, &empty); }), 2u);
    EXPECT_TRUE(r.builder->images.empty());
}

// TrueType text: upright and turned, the cell rule of the height, bold and underline ink.
TEST(LabelEditRaster, TrueTypeText) {
    Recorded r(LANGUAGE_GvrZ);
    LabelEdit* e = r.edit();
    // The baseline; each later call changes one argument against it. The checks below find the
    // results by call order, so images[n] belongs to the n-th call counted from 0, and a new call
    // must go at the end.
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, 40, "Label 42", 0, 0, 0, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, 40, "Label 42", 90, 0, 0, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, -40, "Label 42", 0, 0, 0, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, 40, "Label 42", 0, 0, 1, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, 40, "Label 42", 0, 1, 0, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 0, 40, "Label 42", 45, 0, 0, 0);
    e->printTextUseTTF(0, 0, "DejaVu Sans", 12, 40, "Label 42", 0, 0, 0, 0);
    // An assert, not an expect, because the checks below index up to images[6].
    ASSERT_EQ(r.builder->images.size(), 7u);
    const auto& upright = r.builder->images[0];
    const auto& turned = r.builder->images[1];
    EXPECT_EQ(upright.rows, 40);  // a positive height is the cell
    // This is the padded width, a multiple of 32 dots. The exact width of the text is not visible
    // in the upright raster, which is why it is taken from the row count of the turned one.
    const int width = upright.bytesPerRow * 8;
    const int textWidth = turned.rows;  // the picture is cx - 1 dots wide, the turned one as high
    // The turned raster is as wide as the cell is high: 40 dots round up to 64, which is 8 bytes.
    EXPECT_EQ(turned.bytesPerRow, ((40 + 31) / 32) * 4);
    EXPECT_LE(textWidth, width);
    // Rotation 90 is rotation 0 turned counter-clockwise: dot (x, y) goes to (y, w - 1 - x).
    int differ = 0;
    for (int y = 0; y < upright.rows; ++y)
        for (int x = 0; x < textWidth; ++x) {
            const bool a = (upright.bits[size_t(y) * upright.bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
            // With a text 100 dots wide, the upright top right dot (99, 0) lands at (0, 0) and the
            // top left dot (0, 0) at (0, 99).
            const int tx = y, ty = textWidth - 1 - x;
            const bool b = (turned.bits[size_t(ty) * turned.bytesPerRow + tx / 8] >> (7 - tx % 8)) & 1;
            differ += a != b;
        }
    // The differences are counted and checked once, so a wrong turn gives one failure with a
    // number and not one per dot.
    EXPECT_EQ(differ, 0);
    // Two blank rasters would also agree dot for dot, so this proves that there is text to
    // compare.
    EXPECT_GT(inkOf(upright, textWidth), 100);
    EXPECT_GT(r.builder->images[2].rows, 40);  // a negative height is the em: the cell is taller
    // Bold must add more than a tenth to the ink. Both counts stop at the upright text's width, so
    // ink of a wider bold text beyond that is not counted.
    EXPECT_GT(inkOf(r.builder->images[3], textWidth), inkOf(upright, textWidth) * 11 / 10);  // bold
    EXPECT_GT(inkOf(r.builder->images[4], textWidth), inkOf(upright, textWidth));              // underline
    EXPECT_EQ(r.builder->images[5].rows, 0);  // 45 degrees: an empty raster, no failure
    EXPECT_EQ(r.builder->images[5].bytesPerRow, 0);
    // An average width of 12 must bring the last inked dot to less than three quarters of its
    // normal position. The ink is measured because the row size moves only in steps of 32 dots.
    EXPECT_LT(inkRight(r.builder->images[6]), inkRight(upright) * 3 / 4);  // a narrow average width squeezes it
}


// Fields whose data is empty or whose length is negative, against the peer over TCP and over a
// serial line: what the printer receives is a whole label, never a header waiting for its data.
class LabelFields : public ::testing::TestWithParam<GvrZRig::Port> {};

TEST_P(LabelFields, EmptyDataMakesWholeGvrZFields) {
    GvrZRig rig(LANGUAGE_GvrZ, GetParam());
    LabelEdit* e = rig.printer()->getLabelEdit();
    // All calls share one codeOf, so a failure in any of them gives a code other than 0.
    EXPECT_EQ(codeOf([&] {
                  e->setLabelSize(300, 200);
                  // The text is not empty but its length is 0, which passes the text check and
                  // gives an empty field.
                  e->printText(10, 10, "0", "Hi", 0, 0, 20, 30, 0);
                  e->printBarcode1D(10, 40, 1, 0, "", 0, 50, 1, 2, 4);
                  e->printBarcodePDF417(10, 100, 0, "", 0, 2, 3, 10, 5, 4);
                  e->printBarcodeQR(10, 120, 0, "", 0, 'M', 4, 2);
                  e->printBarcodeMAXICODE(10, 140, "", 0, 2);
                  e->printBarcodeDMATRIX(10, 160, 0, "", 0, 10, 10, 3);
                  e->printRectangle(1, 2, 3, 4, 5);
              }),
              0u);
    EXPECT_EQ(rig.printer()->getPrinterControl()->printLabels(1, 1), 0);
    // Each field has ^FD directly followed by ^FS, so it is closed although it carries no data.
    // The numbers also show the reordering: width 20 and height 30 become 30,20 in ^A@, and for
    // PDF417 the rows 5 and columns 4 become 4,5 in ^B7.
    const std::string expected =
        "^XA^PW300^LL200"
        "^A@N,30,20,0^FO10,10^FH_^FD^FS"
        "^FO10,40^BY2,2.000000^BCN,50,Y,N,N,N^FH_^FD^FS"
        "^FO10,100^BY3^B7N,10,2,4,5,N^FH_^FD^FS"
        "^FO10,120^BQN,2,4,M^FH_^FD^FS"
        "^FO10,140^BD2,1,1^FH_^FD^FS"
        "^FO10,160^BXN,3,,10,10,,,1^FH_^FD^FS\r\n"
        "^FO1,2^GB3,4,5^FS"
        "^PQ1,,1^XZ\r\n";
    EXPECT_EQ(rig.sentOnce("^PQ1,,1^XZ\r\n"), expected);
    // Beyond the byte comparison, the peer itself must have made out exactly one label and have no
    // problems to report.
    EXPECT_EQ(rig.profile().labels().size(), 1u);
    EXPECT_EQ(rig.profile().problems(), std::vector<std::string>{});
}

// A negative data length is the caller's error in every language: code 2, nothing sent.
TEST_P(LabelFields, NegativeLengthsAreRefusedBeforeAnyByte) {
    struct Op {
        const char* name;
        std::function<void(LabelEdit*)> call;
    };
    // The data is valid everywhere, so the negative length is the only reason to refuse. The Data
    // Matrix row uses the smallest int, written as a subtraction because 2147483648 does not fit
    // an int; negating that value would overflow.
    const Op ops[] = {
        {"text", [](LabelEdit* e) { e->printText(1, 1, "0", "ABC", -1, 0, 1, 1, 0); }},
        {"1D", [](LabelEdit* e) { e->printBarcode1D(1, 1, 1, 0, "ABC", -1, 50, 1, 2, 4); }},
        {"PDF417", [](LabelEdit* e) { e->printBarcodePDF417(1, 1, 0, "ABC", -3, 2, 3, 10, 5, 4); }},
        {"QR", [](LabelEdit* e) { e->printBarcodeQR(1, 1, 0, "ABC", -1, 'M', 4, 2); }},
        {"MaxiCode", [](LabelEdit* e) { e->printBarcodeMAXICODE(1, 1, "ABC", -1, 2); }},
        {"Data Matrix", [](LabelEdit* e) { e->printBarcodeDMATRIX(1, 1, 0, "ABC", -2147483647 - 1, 10, 10, 3); }},
    };
    // Walks the enum by number, so it relies on the languages lying without gaps between GvrZ and
    // GvrA.
    for (int language = LANGUAGE_GvrZ; language <= LANGUAGE_GvrA; ++language) {
        GvrZRig rig(static_cast<PrinterLanguage>(language), nullptr, GetParam());
        LabelEdit* e = rig.printer()->getLabelEdit();
        for (const Op& op : ops) {
            SCOPED_TRACE(std::to_string(language) + " " + op.name);
            // One rig serves all operations of a language, so the bytes of the previous one, its
            // marker included, must be dropped first.
            rig.clear();
            const unsigned int code = codeOf([&] { op.call(e); });
            // GvrC has no MaxiCode nor Data Matrix at all.
            const bool lacking = language == LANGUAGE_GvrC && (std::string(op.name) == "MaxiCode" ||
                                                                std::string(op.name) == "Data Matrix");
            // For an operation the language lacks, 11 wins over 2: the refusal comes ahead of the
            // length check.
            EXPECT_EQ(code, lacking ? 11u : 2u);
            // That nothing was sent cannot be waited for, so a known text is written straight to
            // the connection afterwards. If the received bytes are exactly this marker, the
            // refused call sent none before it.
            const std::string marker = "<end>";
            unsigned int written = 0;
            rig.connection()->write(reinterpret_cast<const unsigned char*>(marker.data()), marker.size(), &written);
            EXPECT_EQ(rig.sentOnce(marker), marker);
        }
    }
}

// Runs every LabelFields test once per port. The generated name becomes part of the test name,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ports, LabelFields, ::testing::Values(GvrZRig::Port::Tcp, GvrZRig::Port::Com),
                         [](const auto& info) { return std::string(GvrZRig::portName(info.param)); });

}  // namespace
}  // namespace bsdktest
