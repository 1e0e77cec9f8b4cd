// The font sizes the text items fit and the text widths the barcode items measure, with the
// system's fonts (fonts-dejavu-core), pinned to the values the fitting rounds gave when every
// round was a full layout: faster measuring must land on the same sizes, round for round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CTolvprint.h"
#include "PageReader.h"
#include "PangoTextMetrics.h"
#include "Tolvprint.h"
#include "platform/graphics/tests/Paragraph.h"

namespace {

using platform::graphics::TextHeightBound;

// Measures with the graphics layer as the engine does, and records the sizes a text (other than
// the line probe) was laid out at; unbounded, it gives no bound, so every size of a fit is laid out.
class LayerMetrics : public tolv::TextMetrics {
public:
    explicit LayerMetrics(bool bounded) : m_bounded(bounded) {}
    std::vector<double> laidOut;
    double height(const std::string& text, const tolv::FontSpec& font, double wrapWidth) override {
        if (text != "WHg") laidOut.push_back(font.sizePx);
        return tolv::PangoTextMetrics::instance().height(text, font, wrapWidth);
    }
    double width(const std::string& text, const tolv::FontSpec& font) override {
        return tolv::PangoTextMetrics::instance().width(text, font);
    }
    TextHeightBound heightBound(const std::string& text, const tolv::FontSpec& font) override {
        return m_bounded ? tolv::PangoTextMetrics::instance().heightBound(text, font) : TextHeightBound{};
    }

private:
    bool m_bounded;
};

class TextFitting : public ::testing::Test {
protected:
    void SetUp() override {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(480, 320, 0, 0, 0, "#!#Preview"), 0);
    }
    void TearDown() override {
        engine().setTextMetrics(nullptr);
        tolvtest::resetEngine();
    }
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

// The fit steps past sizes at which the text certainly needs more than the box without laying it
// out there, and lands on the size it lands on laying it out at every size: the boxes and font
// heights of the text item tests, boxes narrower than a character, several fonts and
// paragraphs, and long words that fill their lines to the last character.
TEST_F(TextFitting, SizesSkippedUnmeasuredNeverChangeTheFit) {
    struct Case {
        std::string text;
        int heightDots, boxWidth, boxHeight;
    } cases[] = {
        {"HHHH", 60, 260, 60},
        {"Height", 40, 200, 40},
        {"Height", 24, 200, 40},
        {"Height", 100000, 200, 40},
        {"Big text", 3900, 1200, 3900},
        {"Big text", 4500, 1200, 4100},
        {"Big text", 100000, 1200, 300},
        {"Mid", 30, 200, 100},
        {"Turned", 40, 40, 200},
        {"ABC", 1000, 1, 1000},
        {"a b c d e f g h", 1000, 1, 1000},
        {"A\n\n\nB", 500, 1, 500},
        {"Grüße 黑体 Grüße 黑体", 2000, 3, 2000},
        {"Grüße\n黑体 and more words\n\n", 300, 90, 300},
        {longWord(300), 600, 300, 600},
        {longWord(300) + " " + longWord(200), 900, 500, 900},
        {paragraph().substr(0, 1000), 1500, 2400, 1500},
        {paragraph(), 1400, 2400, 1400},
        {paragraph(), 1500, 2400, 2000},
        // Characters no font has are drawn as boxes lower than the font's line: a line of them
        // alone is lower than a line of letters or spaces.
        {"中文 文本 测试", 60, 33, 300},
        {"\uE000\uE001 \uE002\uE003 \uE004\uE005", 60, 33, 300},
    };
    LayerMetrics everySize(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.substr(0, 30) << " " << c.heightDots << " in " << c.boxWidth
                                          << " x " << c.boxHeight);
        engine().setTextMetrics(&everySize);
        const double laidOutEverywhere =
            engine().fittedTextSize(c.text, "DejaVu Sans", 0, c.heightDots, c.boxWidth, c.boxHeight);
        engine().setTextMetrics(nullptr);
        EXPECT_DOUBLE_EQ(engine().fittedTextSize(c.text, "DejaVu Sans", 0, c.heightDots, c.boxWidth, c.boxHeight),
                         laidOutEverywhere);
    }
}

// A long text is laid out only at the few sizes about the one that fits: a long word in a box of
// 2400 x 4800 dots from the largest font (laid out at every size, a minute and more), and a
// paragraph of words.
TEST_F(TextFitting, ALongTextIsLaidOutOnlyNearTheSizeThatFits) {
    struct Case {
        std::string text;
        int boxWidth, boxHeight;
    } cases[] = {{longWord(2000), 2400, 4800}, {paragraph(), 2400, 1400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.substr(0, 30) << " in " << c.boxWidth << " x " << c.boxHeight);
        LayerMetrics metrics(true);
        engine().setTextMetrics(&metrics);
        const double points = engine().fittedTextSize(c.text, "DejaVu Sans", 0, c.boxHeight, c.boxWidth, c.boxHeight);
        engine().setTextMetrics(nullptr);
        ASSERT_FALSE(metrics.laidOut.empty());
        EXPECT_LE(metrics.laidOut.size(), 3u);
        EXPECT_DOUBLE_EQ(metrics.laidOut.back(), engine().createFont("DejaVu Sans", 0, points).sizePx);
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
