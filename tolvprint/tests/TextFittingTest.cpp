// The font sizes the text items fit and the text widths the barcode items measure, with the
// system's fonts (fonts-dejavu-core), pinned to the values the fitting rounds gave when every
// round was a full layout: faster measuring must land on the same sizes, round for round.
#include <gtest/gtest.h>

#include <string>

#include "CTolvprint.h"
#include "PageReader.h"
#include "Tolvprint.h"
#include "platform/graphics/tests/Paragraph.h"

namespace {

class TextFitting : public ::testing::Test {
protected:
    void SetUp() override {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(480, 320, 0, 0, 0, "#!#Preview"), 0);
    }
    void TearDown() override { tolvtest::resetEngine(); }
    static tolv::CTolvprint& engine() { return tolv::CTolvprint::instance(); }
};

TEST_F(TextFitting, SizesForALineHeight) {
    struct Case {
        const char* font;
        int style;
        int heightDots;
        double points;
    } cases[] = {
        {"DejaVu Sans", 0, 1, 0.30480483955051063},
        {"DejaVu Sans", 0, 12, 3.6565322259344923},
        {"DejaVu Sans", 0, 24, 7.3128085624238723},
        {"DejaVu Sans", 1, 40, 12.187928985070798},
        {"DejaVu Sans", 0, 100, 30.469420493899019},
        {"DejaVu Sans", 2, 1000, 304.69166304550146},
        {"No Such Family", 0, 30, 9.1409467333546708},
        {"黑体", 0, 16, 4.8753763012459892},
        {nullptr, 0, 24, 7.3128085624238723},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(engine().fontSizeForHeight(c.font, c.style, c.heightDots), c.points)
            << (c.font ? c.font : "null") << " " << c.style << " " << c.heightDots;
    }
}

TEST_F(TextFitting, SizesOfTextsInBoxes) {
    const std::string longText = "The quick brown fox jumps over the lazy dog. The quick brown fox jumps over the lazy dog.";
    const std::string never(400, 'W');
    struct Case {
        const std::string text;
        const char* font;
        int style;
        int heightDots, boxWidth, boxHeight;
        double points;
    } cases[] = {
        {"Order 4711 / shelf B-12", "DejaVu Sans", 0, 40, 440, 40, 12.187928985070798},  // the benchmark's label
        {"Label text 42", "DejaVu Sans", 0, 40, 400, 40, 12.187928985070798},
        {"ORD-4711-B12", "黑体", 0, 24, 140, 24, 6.5998097275875445},                       // a 1D barcode's text line
        {longText, "DejaVu Sans", 0, 30, 200, 30, 3.2769007213939969},                    // shrinks round after round
        {never, "DejaVu Sans", 0, 12, 120, 12, 3.3000203339058789},                       // down to the minimum
        {"Bold label", "DejaVu Sans", 1, 36, 150, 36, 9.4046191703235067},
        {"Italic underlined", "DejaVu Sans", 6, 28, 300, 28, 8.5316526364562542},
        {"Unknown family", "No Such Family", 0, 50, 200, 50, 8.665511961973051},
        {"two\nlines", "DejaVu Sans", 0, 40, 300, 40, 5.9437480132559575},
        {"Grüße 黑体", "黑体", 0, 32, 250, 32, 9.750496710808406},
        {"Big", "DejaVu Sans", 0, 200, 300, 120, 36.485978822771798},
        {"wrap these words please", "DejaVu Sans", 0, 30, 60, 30, 3.2769007213939969},
        {"", "DejaVu Sans", 0, 20, 100, 20, 6.0942620602927757},
        // a character a line from the largest font down: no size fits, the minimum is taken
        {std::string(600, 'H'), "DejaVu Sans", 0, 4800, 1, 4800, 3.3364288965521052},
        {paragraph(), "DejaVu Sans", 0, 4800, 6, 4800, 3.3364288965521052},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(engine().fittedTextSize(c.text, c.font, c.style, c.heightDots, c.boxWidth, c.boxHeight),
                         c.points)
            << c.text.substr(0, 30) << " " << c.heightDots << " in " << c.boxWidth << " x " << c.boxHeight;
    }
}

// With the box height as the font height, a line of text in a taller box is never set smaller:
// boxes from 10 to 8000 dots, and every box from 3900 to 4700 (about the largest font).
TEST_F(TextFitting, ATallerBoxNeverSetsOneLineSmaller) {
    struct Sweep {
        int from, to, step;
    } sweeps[] = {{10, 8000, 10}, {3900, 4700, 1}};
    for (const Sweep& sweep : sweeps) {
        double before = 0;
        for (int box = sweep.from; box <= sweep.to; box += sweep.step) {
            const double size = engine().fittedTextSize("I", "DejaVu Sans", 0, box, 1200, box);
            EXPECT_GE(size, before) << "box " << box;
            before = size;
        }
    }
}

TEST_F(TextFitting, WidthsOfBarcodeTexts) {
    struct Case {
        const char* text;
        int textHeight;
        int width;
    } cases[] = {
        {"ORD-4711-B12", 24, 152}, {"12345", 30, 80}, {"LABEL-128", 24, 110}, {"Grüße", 16, 43}, {"W", 100, 85}, {"", 24, 0},
    };
    for (const Case& c : cases) {
        engine().settings.barcodeTextHeight = c.textHeight;
        EXPECT_EQ(engine().measureTextWidth(c.text, static_cast<int>(std::string(c.text).size())), c.width)
            << c.text << " " << c.textHeight;
    }
}

}  // namespace
