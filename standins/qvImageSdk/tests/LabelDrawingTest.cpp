// The drawn items of a label on printer pages (single-bit, 8 dots per mm) and previews: codes
// decoded back by zxing-cpp in every turn, text placed by its ink, dashes and corners measured,
// the format checks, and values the drawing refuses.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "BoundImageSdk.h"
#include "Decoders.h"
#include "TestPictures.h"

namespace {

constexpr double kDots = 8;  // dots per mm of every page here

// A label of one item on a page of the given size (mm).
RenderedPage page(const Json::Value& item, double widthMm, double heightMm) {
    // The job repeats the label's size without turn, margin or crop, so a position in mm maps
    // straight to mm x 8 dots: an item at 5 mm starts at dot 40.
    Json::Value label(Json::objectValue);
    label["width"] = widthMm;
    label["height"] = heightMm;
    label["items"].append(item);
    return renderPage(Json::FastWriter().write(label), jobText(widthMm, heightMm, kDots, 0));
}

// Sets the members that the items here share, in mm and degrees; the tests add those that belong
// to one type.
Json::Value item(const char* type, double x, double y, double w, double h, int rotate = 0) {
    Json::Value v(Json::objectValue);
    v["type"] = type;
    v["x"] = x;
    v["y"] = y;
    v["width"] = w;
    v["height"] = h;
    v["rotate"] = rotate;
    return v;
}

// Bounding box of the dark dots with both ends included, so a single dot has left equal to right.
// All four stay -1 on a page without ink.
struct Ink {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty() const { return left < 0; }
};

Ink inkOf(const RenderedPage& p) {
    Ink ink;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.at(x, y) < 128) {
                // Rows are scanned from the top, so the first inked row fixes top and later ones
                // move bottom down. Ink may start anywhere within a row, so left and right have to
                // be compared each time.
                if (ink.left < 0 || x < ink.left) ink.left = x;
                if (x > ink.right) ink.right = x;
                if (ink.top < 0) ink.top = y;
                ink.bottom = y;
            }
    return ink;
}

tolv::barcode::test::Decoded decode(const RenderedPage& p, const std::string& format) {
    tolv::barcode::test::GreyImage image{p.width, p.height, p.pixels};
    return tolv::barcode::test::decodeZxing(image, format);
}

}  // namespace

TEST(LabelDrawing, BarCodesOfEveryTypeDecodeInEachTurn) {
    // Several values leave out the check digit, and the decoded text must show it added. For
    // 03600029145, (0+6+0+2+1+5) x 3 + (3+0+0+9+4) = 58, and 2 more make 60, so the code ends in
    // 2.
    struct {
        int type;
        const char* value;
        const char* format;  // zxing's name
        const char* decoded;
    } cases[] = {
        {20, "03600029145", "UPCA", "036000291452"},  // check digit computed
        {21, "0123456", "UPCE", "01234565"},
        {22, "590123412345", "EAN13", "5901234123457"},
        {23, "9638507", "EAN8", "96385074"},
        {24, "CODE-39", "Code39", "CODE-39"},
        {25, "12345678", "ITF", "12345678"},
        {26, "A40156B", "Codabar", "A40156B"},
        {27, "Code 93", "Code93", "Code 93"},
        {28, "Label-128 x", "Code128", "Label-128 x"},
        {29, "978030640615", "EAN13", "9780306406157"},  // ISBN printed as EAN-13
    };
    for (const auto& c : cases) {
        for (int turn : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(c.format) + " turned " + std::to_string(turn));
            // The box is square, so a quarter turn leaves the bars the same 50 mm to fit in. The
            // 70 mm page keeps 10 mm clear on each side of the box.
            Json::Value code = item("barcode", 10, 10, 50, 50, turn);
            code["codeType"] = c.type;
            code["value"] = c.value;
            code["textPosition"] = 2;
            code["fontSize"] = 3;
            const RenderedPage p = page(code, 70, 70);
            ASSERT_NE(p.raw, nullptr) << p.status.info;
            const auto d = decode(p, c.format);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.bytes, c.decoded);
            // Bars and text stay inside the item's box (80..480 dots).
            const Ink ink = inkOf(p);
            EXPECT_GE(ink.left, 80);
            EXPECT_GE(ink.top, 80);
            // The box ends at (10 + 50) x 8 = 480 and its last dot is 479, so this bound leaves
            // one dot of slack.
            EXPECT_LE(ink.right, 480);
            EXPECT_LE(ink.bottom, 480);
        }
    }
}

TEST(LabelDrawing, QrCodesDecodeAtEachLevelAndTurn) {
    // The loop index is both the codeType sent and the position of the letter that the decoder
    // must report.
    const char* levels[] = {"L", "M", "Q", "H"};
    for (int level = 0; level < 4; ++level)
        for (int turn : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(levels[level]) + " turned " + std::to_string(turn));
            Json::Value code = item("qrcode", 10, 10, 30, 30, turn);
            code["codeType"] = level;
            code["value"] = "https://example.com/label?id=42";
            const RenderedPage p = page(code, 50, 50);
            ASSERT_NE(p.raw, nullptr) << p.status.info;
            const auto d = decode(p, "QRCode");
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.bytes, "https://example.com/label?id=42");
            // The text would decode at any level, so this is the check that shows codeType
            // reaching the encoder.
            EXPECT_EQ(d.ecLevel, levels[level]);
        }
}

TEST(LabelDrawing, TextSitsInItsBoxByAlignmentAndTurn) {
    // A 40 x 10 mm box at (5, 5) mm: 40..360 by 40..120 dots.
    struct {
        int h, v, turn;
        int left, right, top, bottom;  // expected ink edges, -1 where not checked
    } cases[] = {
        {0, 0, 0, 40, -1, 40, -1},    // left, top
        {2, 2, 0, -1, 360, -1, 120},  // right, bottom
        {1, 1, 0, -1, -1, -1, -1},    // centred: checked below
    };
    // Each case pins the edges that its alignment fixes. The opposite edges depend on the width
    // and height of the font's letters, so they are left at -1.
    for (const auto& c : cases) {
        Json::Value text = item("text", 5, 5, 40, 10, c.turn);
        text["value"] = "HHHH";
        text["fontSize"] = 4;
        text["textAlignHorizonral"] = c.h;
        text["textAlignVertical"] = c.v;
        const RenderedPage p = page(text, 50, 20);
        ASSERT_NE(p.raw, nullptr) << p.status.info;
        const Ink ink = inkOf(p);
        SCOPED_TRACE(c.h);
        // Without ink all the edges are -1, and the comparisons below would report misplaced text
        // instead of a blank page.
        ASSERT_FALSE(ink.empty());
        if (c.left >= 0) {
            EXPECT_NEAR(ink.left, c.left, 4);
        }
        if (c.right >= 0) {
            EXPECT_NEAR(ink.right, c.right, 4);
        }
        if (c.top >= 0) {
            EXPECT_NEAR(ink.top, c.top, 8);  // the line's ascent above the capitals
        }
        if (c.bottom >= 0) {
            // Capitals have no descenders, so their ink ends above the lower edge of the line; the
            // tolerance makes room for that.
            EXPECT_NEAR(ink.bottom, c.bottom, 10);
        }
        if (c.h == 1) {
            // The middle of the box is (40 + 360) / 2 = 200 across and (40 + 120) / 2 = 80 down.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 3);
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 80, 4);
        }
        EXPECT_GT(ink.right - ink.left, 2 * (ink.bottom - ink.top));  // a line of text lies flat
    }

    // Turned a quarter, the text runs down a tall box: its ink is taller than wide and stays
    // inside the box (10 x 40 mm at (20, 5) mm: 160..240 by 40..360 dots).
    for (int turn : {90, 270}) {
        // The box is given as it lies on the page, 10 mm wide and 40 mm tall, and is not swapped
        // for the turn. The line of text then runs along the 40 mm side.
        Json::Value text = item("text", 20, 5, 10, 40, turn);
        text["value"] = "HHHH";
        text["fontSize"] = 4;
        text["textAlignHorizonral"] = 1;
        text["textAlignVertical"] = 1;
        const Ink ink = inkOf(page(text, 50, 50));
        ASSERT_FALSE(ink.empty()) << turn;
        EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left)) << turn;
        EXPECT_GE(ink.left, 160);
        EXPECT_LE(ink.right, 240);
        // Centred along the tall side, the ink's middle lies at (40 + 360) / 2 = 200 for both
        // turns.
        EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 200, 4) << turn;
    }

    // A text larger than its box is cut at the box.
    Json::Value big = item("text", 5, 5, 10, 4);
    // Eight wide letters at size 8 cannot fit into 10 mm. The box covers 40..120 by 40..72 dots,
    // as (5 + 4) x 8 = 72.
    big["value"] = "WWWWWWWW";
    big["fontSize"] = 8;
    const Ink cut = inkOf(page(big, 50, 20));
    // A blank page fails here as well, because its left edge is -1.
    EXPECT_GE(cut.left, 40);
    EXPECT_LE(cut.right, 120);
    EXPECT_GE(cut.top, 40);
    EXPECT_LE(cut.bottom, 72);
}

TEST(LabelDrawing, PrinterPagesAreSingleBitAndPreviewsSmooth) {
    Json::Value text = item("text", 2, 2, 40, 10);
    text["value"] = "Qwerty 0.5%";
    text["fontSize"] = 3;
    const RenderedPage p = page(text, 50, 20);
    ASSERT_NE(p.raw, nullptr);
    // ASSERT stops at the first grey dot; the page has 400 x 160 = 64,000 of them, and one is
    // enough to fail.
    for (uint8_t v : p.pixels) ASSERT_TRUE(v == 0 || v == 255) << int(v);

    // The same item goes through the preview at the same 8 dots per mm, so a difference in scale
    // cannot explain the greys found there.
    Json::Value label(Json::objectValue);
    label["width"] = 50;
    label["height"] = 20;
    label["items"].append(text);
    ImageSdkStatus status{0, "No error!"};
    // The temporary string from write() lives until the end of this full expression, so its
    // c_str() stays valid during the call.
    char* preview = imageSdk().generatePrintPreviewImage(Json::FastWriter().write(label).c_str(), 8, 8, 0, &status);
    ASSERT_NE(preview, nullptr) << status.info;
    const TestPicture shown = readPng(fromBase64(preview));
    imageSdk().freeImageData(preview);
    int greys = 0;
    // Counts values strictly between black and white, which come from smoothed edges and cannot
    // occur on the single-bit page above.
    for (uint8_t v : shown.grey) greys += v > 0 && v < 255;
    EXPECT_GT(greys, 20);
}

TEST(LabelDrawing, LinesDashAndShapesKeepTheirCorners) {
    // A dashed line 40 mm long, 1 mm thick, dashes 2 mm on and 1 mm off: 16 dots on, 8 off.
    Json::Value line = item("line", 5, 5, 40, 1);
    line["lineType"] = 1;
    line["dashwidth"].append(2);
    line["dashwidth"].append(1);
    RenderedPage p = page(line, 50, 20);
    ASSERT_NE(p.raw, nullptr) << p.status.info;
    // x - 40 is the distance from the start of the line. Dot 55 gives 15 and is inked, dot 56
    // gives 16 and is clear, and dot 64 gives 24 % 24 = 0, where the next dash starts.
    for (int x = 40; x < 360; ++x) EXPECT_EQ(p.at(x, 44) == 0, (x - 40) % 24 < 16) << x;
    // Column 100 lies inside a dash, as (100 - 40) % 24 = 12, so white here shows the line's
    // thickness and not a gap.
    EXPECT_EQ(p.at(100, 38), 255);  // 1 mm thick: rows 40..47
    EXPECT_EQ(p.at(100, 48), 255);

    // Turned a quarter in a tall box (1 x 40 mm at (5, 5) mm), the dashes run down the box.
    Json::Value down = item("line", 5, 5, 1, 40, 90);
    down["lineType"] = 1;
    down["dashwidth"] = line["dashwidth"];
    p = page(down, 50, 50);
    ASSERT_NE(p.raw, nullptr) << p.status.info;
    int runs = 0;
    // Counts dash starts: an inked dot with a clear one above it. At y = 40 the dot above is in
    // row 39, outside the box, so a dash starting at the very top counts too.
    for (int y = 40; y < 360; ++y) runs += p.at(44, y) == 0 && p.at(44, y - 1) != 0;
    // 13 x 24 = 312, so the last dash starts at row 352 and gets 8 of its 16 dots before the box
    // ends at 360.
    EXPECT_EQ(runs, 14);  // 320 dots of 24-dot periods: 13 whole dashes and one cut
    EXPECT_EQ(inkOf(p).left, 40);
    EXPECT_EQ(inkOf(p).right, 47);

    // An outlined rectangle with 3 mm corners and a 0.5 mm pen: the corner stays clear, the
    // edges are inked inside the box only.
    Json::Value rect = item("rectangle", 5, 5, 30, 20);
    rect["cornerRadius"] = 3;
    rect["lineWidth"] = 0.5;
    p = page(rect, 40, 30);
    ASSERT_NE(p.raw, nullptr) << p.status.info;
    const Ink box = inkOf(p);
    EXPECT_EQ(box.left, 40);
    EXPECT_EQ(box.top, 40);
    // Edges are the last dots inside the box: (5 + 30) x 8 - 1 = 279 across and (5 + 20) x 8 - 1 =
    // 199 down. A pen centred on the outline would reach beyond them.
    EXPECT_EQ(box.right, 279);
    EXPECT_EQ(box.bottom, 199);
    // The 3 mm radius is 24 dots, which puts the arc's centre near (64, 64). The box corner is
    // about 34 dots from it, so it lies outside the arc.
    EXPECT_EQ(p.at(40, 40), 255);    // round corner
    // Row 120 is halfway down the box, far from the round corners, so the pen's 0.5 x 8 = 4 dots
    // cover columns 40..43 here.
    EXPECT_EQ(p.at(41, 120), 0);     // left edge
    EXPECT_EQ(p.at(44, 120), 255);   // 4 dots of pen, then the inside
    EXPECT_EQ(p.at(160, 120), 255);  // the middle stays empty

    // Filled ellipse (graph type 3): centre and box middles inked, corners clear.
    Json::Value ellipse = item("ellipse", 5, 5, 30, 20);
    ellipse["filled"] = true;
    p = page(ellipse, 40, 30);
    // The centre is (5 + 15) x 8 = 160 across and (5 + 10) x 8 = 120 down; an outline alone would
    // leave it white.
    EXPECT_EQ(p.at(160, 120), 0);
    EXPECT_EQ(p.at(42, 42), 255);
    // An ellipse touches its box at the middle of each side, so the ink still starts at dot 40
    // although the corner is clear.
    EXPECT_EQ(inkOf(p).left, 40);
}

TEST(LabelDrawing, FormatChecksFollowTheEngine) {
    // The result is 0 for text that the type can hold and -1 otherwise. Types 19 and 30 lie just
    // outside the range 20..29 that is drawn above, and type 25 codes digits in pairs, so "1234"
    // passes and "123" does not.
    struct {
        int type;
        const char* text;
        int result;
    } barcodes[] = {
        {20, "03600029145", 0}, {20, "ABC", -1},      {22, "590123412345", 0}, {22, "59012341234X", -1},
        {24, "CODE39", 0},      {24, "lower", -1},   {25, "1234", 0},         {25, "123", -1},
        {28, "any text", 0},    {19, "123", -1},     {30, "123", -1},         {28, "", -1},
    };
    for (const auto& c : barcodes) EXPECT_EQ(imageSdk().barcodeFormatCheck(c.type, c.text), c.result) << c.type << " " << c.text;
    EXPECT_EQ(imageSdk().barcodeFormatCheck(28, nullptr), -1);
    EXPECT_EQ(imageSdk().qrcodeFormatCheck(1, "hello"), 0);
    // The levels run from 0 to 3, so 4 is the first value past the end.
    EXPECT_EQ(imageSdk().qrcodeFormatCheck(4, "hello"), -1);
    EXPECT_EQ(imageSdk().qrcodeFormatCheck(3, std::string(3000, 'x').c_str()), -1);  // beyond level H
}

TEST(LabelDrawing, ValuesTheDrawingCannotTakeFailThePageNamingTheItem) {
    // Takes the item by value, so each case changes its own copy and the base items stay valid.
    // Calls nest where a case needs two changes.
    auto with = [](Json::Value v, const char* key, Json::Value value) {
        v[key] = value;
        return v;
    };
    Json::Value code = item("barcode", 1, 1, 40, 15);
    code["codeType"] = 28;
    code["value"] = "ok";
    Json::Value text = item("text", 1, 1, 40, 10);
    text["value"] = "ok";
    text["fontSize"] = 3;
    Json::Value qr = item("qrcode", 1, 1, 20, 20);
    // No codeType is set here. The case of 3000 bytes fails whatever level applies, since even
    // level L holds at most 2953 bytes.
    qr["value"] = "ok";
    struct {
        const char* name;
        Json::Value item;
        // A part of the message that must be there: the member with the refused value, or the
        // reason.
        const char* infoPart;
    } cases[] = {
        {"bar code type 19", with(code, "codeType", 19), "\"codeType\" 19"},
        {"bar code type -2 (a reader's wrong type)", with(code, "codeType", -2), "\"codeType\" -2"},
        {"EAN-13 of letters", with(with(code, "codeType", 22), "value", "ABCDEFGHIJKL"), "not valid"},
        {"bar code of 101 bytes", with(code, "value", std::string(101, '1')), "longer than 100"},
        {"bar code wider than its box", with(with(code, "width", 2), "value", "ABCDEFGHIJKLMNOP"), "needs"},
        {"text position 3", with(code, "textPosition", 3), "\"textPosition\" 3"},
        {"turn of 45", with(code, "rotate", 45), "\"rotate\" 45"},
        {"turn of -2", with(text, "rotate", -2), "\"rotate\" -2"},
        {"negative size", with(text, "width", -4), "must not be negative"},
        {"font size 0", with(text, "fontSize", 0), "\"fontSize\""},
        {"font size beyond any label", with(text, "fontSize", 1e9), "\"fontSize\""},
        {"text of 5000 bytes", with(text, "value", std::string(5000, 'a')), "longer than 4096"},
        {"alignment 7", with(text, "textAlignHorizonral", 7), "\"textAlignHorizonral\" 7"},
        {"line mode 3", with(text, "lineMode", 3), "\"lineMode\" 3"},
        {"QR level 4", with(qr, "codeType", 4), "\"codeType\" 4"},
        {"QR beyond version 40", with(qr, "value", std::string(3000, 'x')), "cannot be encoded"},
        {"line type 2", with(item("line", 1, 1, 10, 1), "lineType", 2), "\"lineType\" 2"},
        {"dashed line without dashes", with(item("line", 1, 1, 10, 1), "lineType", 1), "dashwidth"},
        {"negative corner", with(item("rectangle", 1, 1, 10, 10), "cornerRadius", -1), "\"cornerRadius\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value label(Json::objectValue);
        label["width"] = 50;
        label["height"] = 30;
        // A valid line comes first, so the bad item has index 1 counted from 0. A message that
        // named a fixed index 0 would fail the check below.
        label["items"].append(item("line", 0, 0, 5, 1));
        label["items"].append(c.item);
        const RenderedPage p = renderPage(Json::FastWriter().write(label), jobText(50, 30, kDots, 0));
        // One bad item fails the whole page, even though the line before it can be drawn.
        EXPECT_EQ(p.raw, nullptr);
        EXPECT_EQ(p.status.code, 3);
        const std::string info = p.status.info;
        EXPECT_NE(info.find("item 1"), std::string::npos) << info;
        EXPECT_NE(info.find(c.infoPart), std::string::npos) << info;
    }
    // A wrong-type text from the server's reader (one 0xFE byte) is drawn, not refused.
    const RenderedPage p = page(with(text, "value", "\xFE"), 50, 30);
    // The byte 0xFE occurs in no valid UTF-8 text, and the page must come back all the same.
    EXPECT_NE(p.raw, nullptr) << p.status.info;
}

TEST(LabelDrawing, ItemPreviewsShowOneItemInItsOwnBox) {
    auto& sdk = imageSdk();
    // Starting at -1, a value that the call leaves unwritten cannot pass for a result.
    float w = -1, h = -1, x = -1, y = -1, fontSize = -1;
    int error = -1;
    char* png = sdk.generateQrCodePreviewImage(R"({"x":3,"y":4,"width":20,"height":20,"value":"preview","codeType":1})",
                                               8, &w, &h, &x, &y, &error);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    const TestPicture qr = readPng(fromBase64(png));
    sdk.freeImageData(png);
    // 20 mm at 8 pixels per mm is 160. The picture covers the item's box alone: x = 3 and y = 4
    // come back as numbers and add no margin to it.
    EXPECT_EQ(qr.width, 160);
    EXPECT_EQ(qr.height, 160);

    png = sdk.generateBarcodePreviewImage(
        R"({"x":0,"y":0,"width":40,"height":15,"value":"12345678","codeType":28,"fontSize":2.5,"textPosition":2})", 8,
        &fontSize, &w, &h, &x, &y, &error);
    ASSERT_NE(png, nullptr);
    // 2.5 is exact in binary, so the float can be compared without a tolerance.
    EXPECT_EQ(fontSize, 2.5f);
    EXPECT_EQ(readPng(fromBase64(png)).width, 320);
    sdk.freeImageData(png);

    // These texts carry no "type", so the function called decides what is drawn. The third is a
    // text item, called apart from the loop because its function also takes the printer's dots per
    // mm.
    const char* shapes[] = {R"({"width":10,"height":2,"lineType":0})", R"({"width":10,"height":8,"graphType":3})",
                            R"({"width":10,"height":8,"value":"Ab","fontSize":3})"};
    ShapePreviewFn* shapeFns[] = {sdk.generateLinePreviewImage, sdk.generateGraphPreviewImage};
    for (int i = 0; i < 2; ++i) {
        png = shapeFns[i](shapes[i], 4, &w, &h, &x, &y, &error);
        ASSERT_NE(png, nullptr) << i << " error " << error;
        const TestPicture shown = readPng(fromBase64(png));
        sdk.freeImageData(png);
        EXPECT_EQ(shown.width, 40);
        // Pixel 20 is the middle of the 40-pixel width. Graph type 3 is filled, so its centre is
        // dark, where an outline would leave it white.
        EXPECT_LT(shown.at(20, shown.height / 2), 128) << i;  // inked in the middle
    }
    png = sdk.generateTextPreviewImage(shapes[2], 8, 8, &w, &h, &x, &y, &error);
    ASSERT_NE(png, nullptr) << error;
    sdk.freeImageData(png);

    // Time, serial number and table previews stay unserved; a bad item is refused.
    EXPECT_EQ(sdk.generateTimePreviewImage("{}", 8, 8, &w, &h, &x, &y, &error), nullptr);
    // The two failures have different codes: 5 for a kind of preview that is not served, 3 for an
    // item whose values are refused, such as codeType 9 below.
    EXPECT_EQ(error, 5);
    EXPECT_EQ(sdk.generateQrCodePreviewImage(R"({"width":20,"height":20,"value":"x","codeType":9})", 8, &w, &h, &x,
                                             &y, &error),
              nullptr);
    EXPECT_EQ(error, 3);
}
