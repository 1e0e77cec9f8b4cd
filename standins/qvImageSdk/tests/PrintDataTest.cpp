// generatePrintData through the bound library: page size, orientation, margins, crop, pictures
// in each format, and the failures a client's data can cause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoundImageSdk.h"
#include "TestPictures.h"

namespace {

// One expected pixel of the finished page, 0 for black and 255 for white. Coordinates count from
// the top-left corner after any turn and crop.
struct Sample {
    int x, y;
    uint8_t value;
};

// One successful rendering: the inputs, the exact page size in dots and the pixels to probe. For
// orientations 90 and 270 the width and height are exchanged against the job's millimetres, so 50
// x 30 mm at 8 dots per mm is expected as 240 x 400.
struct PageCase {
    const char* name;
    std::string printData;
    std::string job;
    int width, height;
    std::vector<Sample> samples;
};

// 32 x 16 pixels with a black top-left quarter; quarters fall on JPEG's 8 x 8 blocks.
const TestPicture kQuarter = TestPicture::quarter(32, 16);
// Built from kQuarter, so it must stay below it: objects at this level in one source file are
// initialised in the order they are written.
const std::string kQuarterPng = toBase64(writePng(kQuarter));

// Label 50 x 30 mm at 8 dots/mm: a 400 x 240 page whose black quarter is (0..199, 0..119).
const std::vector<Sample> kUpright = {{100, 60, 0}, {300, 60, 255}, {100, 180, 255}, {300, 180, 255}, {0, 0, 0},
                                      {199, 119, 0}, {200, 119, 255}, {199, 120, 255}};

// Position and size are in millimetres and the turn is in degrees. The Base64 text goes in
// unescaped, which works because its alphabet has neither quotes nor backslashes; std::to_string
// writes 10 as 10.000000, still a valid JSON number.
std::string imageItem(const std::string& base64, double x, double y, double w, double h, int rotate = 0) {
    return R"({"type":"image","imageData":")" + base64 + R"(","x":)" + std::to_string(x) + R"(,"y":)" +
           std::to_string(y) + R"(,"width":)" + std::to_string(w) + R"(,"height":)" + std::to_string(h) +
           R"(,"rotate":)" + std::to_string(rotate) + "}";
}

std::vector<PageCase> pageCases() {
    // A picture black all over can be scaled to any box without grey edges, so the samples can
    // test the first and last dot of the box.
    const std::string black = toBase64(writePng(TestPicture::make(4, 4, [](int, int) { return true; })));
    // Samples sit on both sides of an edge to catch a shift of one dot. In the crop case 80 x 50
    // mm gives 640 x 400 dots, and the left crop of 64 leaves 576. Column 0 is black there because
    // the crop also removes the 16 dot left margin, so margins are applied first; the right margin
    // starts at 576 - 16 = 560. In the last case the margins follow the page as turned: 4 rows at
    // the top, 10 columns at the left.
    return {
        {"whole-page PNG", kQuarterPng, jobText(50, 30, 8, 0), 400, 240, kUpright},
        {"whole-page JPEG", toBase64(writeJpeg(kQuarter)), jobText(50, 30, 8, 0), 400, 240, kUpright},
        {"whole-page BMP", toBase64(writeBmp24(kQuarter)), jobText(50, 30, 8, 0), 400, 240, kUpright},
        {"data head before the Base64", "data:image/png;base64," + kQuarterPng, jobText(50, 30, 8, 0), 400, 240,
         kUpright},
        // Turned clockwise: the black quarter goes top-right, bottom-right, bottom-left.
        {"orientation 90", kQuarterPng, jobText(50, 30, 8, 90), 240, 400,
         {{180, 100, 0}, {60, 100, 255}, {180, 300, 255}, {60, 300, 255}, {239, 0, 0}, {119, 0, 255}}},
        {"orientation 180", kQuarterPng, jobText(50, 30, 8, 180), 400, 240,
         {{300, 180, 0}, {100, 60, 255}, {300, 60, 255}, {100, 180, 255}, {399, 239, 0}}},
        {"orientation 270", kQuarterPng, jobText(50, 30, 8, 270), 240, 400,
         {{60, 300, 0}, {180, 300, 255}, {60, 100, 255}, {180, 100, 255}, {0, 399, 0}}},
        // 40 mm x 11.81 = 472.4 dots, 30 mm x 11.81 = 354.3 dots: nearest dot.
        {"300 dpi printer", kQuarterPng, jobText(40, 30, 11.81, 0), 472, 354,
         {{100, 100, 0}, {235, 176, 0}, {237, 178, 255}, {400, 300, 255}}},
        {"300 dpi printer, turned", kQuarterPng, jobText(40, 30, 11.81, 90), 354, 472,
         {{300, 100, 0}, {100, 100, 255}}},
        // Two 10 x 10 mm black pictures: at (0, 0) -> dots 0..79, at (30, 10) -> dots 240..319, 80..159.
        {"two images at offsets",
         R"({"width":50,"height":30,"items":[)" + imageItem(black, 0, 0, 10, 10) + "," +
             imageItem(black, 30, 10, 10, 10) + "]}",
         jobText(50, 30, 8, 0), 400, 240,
         {{0, 0, 0}, {79, 79, 0}, {80, 79, 255}, {79, 80, 255}, {240, 80, 0}, {319, 159, 0}, {239, 80, 255},
          {320, 159, 255}, {240, 160, 255}, {200, 40, 255}}},
        {"image item turned 90 inside its box",
         R"({"width":50,"height":30,"items":[)" + imageItem(kQuarterPng, 10, 5, 16, 32, 90) + "]}",
         jobText(50, 30, 8, 0), 400, 240,
         // Box dots x 80..207, y 40..295 clipped at 239; the turned quarter lies top-right of it.
         {{180, 60, 0}, {100, 60, 255}, {180, 200, 255}, {79, 60, 255}}},
        // A filled 10 x 10 mm rectangle at (5, 5) mm: dots 40..119; a 1 mm line at y 20 mm: rows 160..167.
        {"drawn shapes land on their dots",
         R"({"width":50,"height":30,"items":[{"type":"rectangle","filled":true,"x":5,"y":5,"width":10,"height":10},)"
         R"({"type":"line","x":0,"y":20,"width":50,"height":1}]})",
         jobText(50, 30, 8, 0), 400, 240,
         {{40, 40, 0}, {119, 119, 0}, {39, 40, 255}, {120, 119, 255}, {40, 120, 255}, {0, 160, 0}, {399, 167, 0},
          {200, 159, 255}, {200, 168, 255}}},
        // Margins top, right, bottom, left on the turned page; crop cuts 64 dots at the left.
        {"margins and crop", toBase64(writePng(TestPicture::make(8, 8, [](int, int) { return true; }))),
         jobText(80, 50, 8, 0, "[8,16,8,16]", "[0,0,0,64]"), 576, 400,
         {{0, 20, 0}, {559, 20, 0}, {560, 20, 255}, {10, 7, 255}, {10, 8, 0}, {10, 391, 0}, {10, 392, 255}}},
        {"margins along the turned page", toBase64(writePng(TestPicture::make(8, 8, [](int, int) { return true; }))),
         jobText(30, 20, 8, 90, "[4,0,0,10]"), 160, 240, {{9, 100, 255}, {10, 100, 0}, {50, 3, 255}, {50, 4, 0}}},
    };
}

}  // namespace

TEST(GeneratePrintData, RendersEachCaseToTheExactPageSizeAndPixels) {
    for (const PageCase& c : pageCases()) {
        // Adds the case's name to each failure message, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const RenderedPage page = renderPage(c.printData, c.job);
        // A failed ASSERT leaves the whole test, so the cases after it do not run; the pixel
        // checks below merely record a failure and go on.
        ASSERT_NE(page.raw, nullptr) << page.status.info;
        EXPECT_EQ(page.status.code, 0);
        EXPECT_STREQ(page.status.info, "No error!");
        // The size is settled before the samples, whose coordinates mean something only on a page
        // of the expected size.
        ASSERT_EQ(page.width, c.width);
        ASSERT_EQ(page.height, c.height);
        for (const Sample& s : c.samples)
            EXPECT_EQ(page.at(s.x, s.y), s.value) << "pixel " << s.x << "," << s.y;
    }
}

TEST(GeneratePrintData, WholePagePictureAtOneDotPerPixelIsReproducedExactly) {
    // Blocks 3 wide and 5 high, alternating like a chessboard: (0, 0) is black, (3, 0) white and
    // (3, 5) black again. The uneven steps make a shift, a mirror or a turn visible.
    const TestPicture stripes = TestPicture::make(40, 24, [](int x, int y) { return (x / 3 + y / 5) % 2 == 0; });
    // 5 x 3 mm at 8 dots per mm is 40 x 24 dots, the picture's own size, so no scaling is needed
    // and each pixel must survive.
    const RenderedPage page = renderPage(toBase64(writePng(stripes)), jobText(5, 3, 8, 0));
    ASSERT_EQ(page.width, 40);
    ASSERT_EQ(page.height, 24);
    EXPECT_EQ(page.pixels, stripes.grey);
}

namespace {

// One refused rendering: the inputs, the status code and a piece of the reason. Only that piece
// has to occur, so the wording around it may change.
struct FailureCase {
    const char* name;
    std::string printData;
    std::string job;
    int code;
    const char* infoPart;
};

std::vector<FailureCase> failureCases() {
    const std::vector<uint8_t> png = writePng(kQuarter);
    // Half of the file keeps the PNG signature, so the data is recognised as PNG and fails later,
    // while it is being read.
    const std::string truncated = toBase64(std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    // A valid job, shared by the cases whose fault lies in the print data, so that nothing else
    // can cause the refusal.
    const std::string job = jobText(50, 30, 8, 0);
    // Code 2 stands for a picture that cannot be decoded, also inside a label item, 3 for a faulty
    // label or item, 4 for faulty job parameters and 6 for a page that is too large. The crop case
    // removes 200 + 200 columns, all 400 of the page; the size limit case asks for 5000 x 11.81 =
    // 59050 dots a side.
    return {
        {"bad Base64", "iVBORw0K!!!!", job, 2, "not valid Base64"},
        {"Base64 of one dangling character", "iVBORw0Ka", job, 2, "dangling"},
        {"truncated PNG", truncated, job, 2, "PNG picture cannot be read"},
        {"truncated BMP", toBase64(std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0}), job, 2, "truncated"},
        {"not a picture format", toBase64(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}),
         job, 2, "neither PNG, JPEG, BMP, GIF nor TIFF"},
        {"GIF without its screen", toBase64(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}), job, 2,
         "GIF picture cannot be read"},
        {"empty print data", "", job, 2, "picture is empty"},
        {"unknown item type", R"({"width":50,"height":30,"items":[{"type":"hologram"}]})", job, 3,
         "unknown item type \"hologram\""},
        {"image item without picture", R"({"width":50,"height":30,"items":[{"type":"image"}]})", job, 3,
         "\"imageData\" is missing"},
        {"image item with a broken picture", R"({"items":[{"type":"image","imageData":"%%%"}]})", job, 2,
         "not valid Base64"},
        {"label JSON cut short", R"({"width":50,"items":[)", job, 3, "label is not valid JSON"},
        {"items not an array", R"({"items":{"type":"image"}})", job, 3, "\"items\" is not an array"},
        {"missing size", kQuarterPng, R"({"printerImageProcessingInfo":{"orientation":0,"printMultiple":8}})", 4,
         "\"width\" and \"height\""},
        {"size of zero", kQuarterPng, jobText(0, 30, 8, 0), 4, "\"width\" and \"height\""},
        {"size as text", kQuarterPng, R"({"printerImageProcessingInfo":{"width":"50","height":30}})", 4,
         "\"width\" is not a number"},
        {"no job parameters object", kQuarterPng, R"({"width":50,"height":30})", 4,
         "\"printerImageProcessingInfo\" is missing"},
        {"job parameters not JSON", kQuarterPng, "printerImageProcessingInfo", 4, "not valid JSON"},
        {"orientation 45", kQuarterPng, jobText(50, 30, 8, 45), 4, "\"orientation\""},
        {"crop larger than the page", kQuarterPng, jobText(50, 30, 8, 0, "[0,0,0,0]", "[0,200,0,200]"), 4,
         "leaves nothing"},
        {"page beyond the size limit", kQuarterPng, jobText(5000, 5000, 11.81, 0), 6, "beyond the size limit"},
        {"print data type 2", kQuarterPng,
         R"({"printerImageProcessingInfo":{"width":50,"height":30,"printDataType":2}})", 4, "printDataType"},
    };
}

}  // namespace

TEST(GeneratePrintData, RefusesBadDataWithAClearStatusAndNoPage) {
    for (const FailureCase& c : failureCases()) {
        SCOPED_TRACE(c.name);
        const RenderedPage page = renderPage(c.printData, c.job);
        // A refusal hands out no page and sets both sizes to zero, so a caller cannot take old
        // sizes for a result.
        EXPECT_EQ(page.raw, nullptr);
        EXPECT_EQ(page.width, 0);
        EXPECT_EQ(page.height, 0);
        EXPECT_EQ(page.status.code, c.code);
        EXPECT_NE(std::string(page.status.info).find(c.infoPart), std::string::npos) << page.status.info;
    }
}

TEST(GeneratePrintData, NullArgumentsAreRefusedAndALongReasonIsCutToTheRecord) {
    ImageSdkStatus status{0, "No error!"};
    // Starting at -1 shows that the zeros checked below were written by the call.
    int w = -1, h = -1;
    EXPECT_EQ(imageSdk().generatePrintData(nullptr, "{}", &w, &h, &status), nullptr);
    EXPECT_EQ(status.code, 1);
    EXPECT_STREQ(status.info, "no print data given");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // No status record at all: still no crash.
    EXPECT_EQ(imageSdk().generatePrintData("x", nullptr, nullptr, nullptr, nullptr), nullptr);

    // The refusal quotes the unknown type, so 600 characters make the reason longer than the
    // status record can hold.
    const std::string longType(600, 'z');
    const RenderedPage page =
        renderPage(R"({"items":[{"type":")" + longType + R"("}]})", jobText(50, 30, 8, 0));
    EXPECT_EQ(page.status.code, 3);
    // The reason fills the array up to its last byte, which is left for the terminating zero.
    EXPECT_EQ(std::string(page.status.info).size(), sizeof(page.status.info) - 1);
}
