// Text items: fitting, the fallback face, alignment and turns, checked by the ink on the page.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "CTolvprint.h"
#include "PageReader.h"
#include "Tolvprint.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/tests/Paragraph.h"

namespace {

using tolvtest::PagePixels;

// Measures the "WHg" probe one em high and other texts `perDot` ems high, and records the
// sizes asked for the other texts.
class RecordingMetrics : public tolv::TextMetrics {
public:
    double perDot = 1.0;
    double fixed = -1;  // when >= 0 (or NaN), every measurement answers this
    std::vector<double> sizes;
    double height(const std::string& text, const tolv::FontSpec& font, double) override {
        if (text != "WHg") sizes.push_back(font.sizePx);
        if (fixed >= 0 || std::isnan(fixed)) return fixed;
        return text == "WHg" ? font.sizePx : font.sizePx * perDot;
    }
    double width(const std::string& text, const tolv::FontSpec& font) override {
        return font.sizePx * 0.5 * static_cast<double>(text.size());
    }
};

class TextItems : public ::testing::Test {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override {
        tolv::CTolvprint::instance().setTextMetrics(nullptr);
        tolvtest::resetEngine();
    }
    static PagePixels draw(const char* text, int x, int y, int w, int h, const char* font = "DejaVu Sans",
                           int itemOrientation = 0, unsigned hAlign = 0, unsigned vAlign = 0, int page = 0,
                           int fontHeight = 0, int pageWidth = 300, int pageHeight = 200) {
        tolvtest::resetEngine();
        EXPECT_EQ(TvkStartJob(pageWidth, pageHeight, 0, page, 0, "#!#Preview"), 0);
        EXPECT_EQ(TvkSetItemOrientation(itemOrientation), 0);
        EXPECT_EQ(TvkSetItemHorizontalAlignment(hAlign), 0);
        EXPECT_EQ(TvkSetItemVerticalAlignment(vAlign), 0);
        EXPECT_EQ(TvkDrawText(text, x, y, w, h, font, fontHeight, 0), 0);
        EXPECT_EQ(TvkCommitJob(), 0);
        return tolvtest::readPage(0);
    }
    // A paragraph of 3240 characters drawn in a box 2400 dots wide, judged by its lines of ink:
    // bands of rows at a steady pitch (the font's line), each as tall as a line's ascenders and
    // descenders.
    static void expectWrappedToFit(int boxHeight, int fontHeight) {
        SCOPED_TRACE(::testing::Message() << "font height " << fontHeight << " in a box " << boxHeight << " high");
        constexpr double kEmOfLine = 2048.0 / 2384;  // DejaVu Sans
        constexpr int kWidth = 2400;
        const std::string text = paragraph();
        platform::graphics::TextStyle style;
        style.family = "DejaVu Sans";
        style.sizePx = 100;
        const double widthPerEm = platform::graphics::TextLayout(text, style).logicalExtents().width / 100;
        const std::vector<InkBand> lines = draw(text.c_str(), 0, 0, kWidth, boxHeight, "DejaVu Sans", 0, 0, 0, 0,
                                                fontHeight, kWidth, boxHeight)
                                               .lines();
        ASSERT_GE(lines.size(), 3u);
        const int n = static_cast<int>(lines.size());
        const double pitch = static_cast<double>(lines.back().top - lines.front().top) / (n - 1);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(lines[i].top, lines.front().top + i * pitch, 0.05 * pitch) << i;
            EXPECT_GT(lines[i].height(), 0.7 * pitch) << i;
            EXPECT_LT(lines[i].height(), 0.95 * pitch) << i;
        }
        // The whole text: as many lines as its width fills at this size, the lines mostly full.
        const double width = widthPerEm * pitch * kEmOfLine;
        EXPECT_GE(n, width / kWidth * 0.99);
        EXPECT_LE(n, width / (0.85 * kWidth) + 1);
        EXPECT_LE(n * pitch, boxHeight + 1);
        EXPECT_GT(n * pitch, 0.8 * boxHeight);
    }
};

TEST_F(TextItems, ShrinksBySteps0f95UntilTheLinesFit) {
    RecordingMetrics metrics;
    metrics.perDot = 2.0;  // the text takes two lines: it must shrink to half
    tolv::CTolvprint::instance().setTextMetrics(&metrics);
    ASSERT_EQ(TvkStartJob(300, 200, 0, 0, 0, "#!#Preview"), 0);
    ASSERT_EQ(TvkDrawText("fits", 10, 10, 200, 40, nullptr, 0, 0), 0);
    ASSERT_GE(metrics.sizes.size(), 2u);
    for (size_t i = 1; i < metrics.sizes.size(); ++i)
        EXPECT_NEAR(metrics.sizes[i] / metrics.sizes[i - 1], 0.95, 1e-9) << i;
    // The last size asked fits (2 x size <= 40), the one before did not.
    EXPECT_LE(metrics.sizes.back() * 2, 40.0);
    EXPECT_GT(metrics.sizes[metrics.sizes.size() - 2] * 2, 40.0);
}

// A measurement that failed (0, not a number, infinite) is no fit: the size shrinks on, to the
// minimum at the latest (17 dots: the 1.41 mm size, with "WHg" unmeasured).
TEST_F(TextItems, MeasurementsOfZeroOrNanEndTheLoops) {
    RecordingMetrics metrics;
    tolv::CTolvprint::instance().setTextMetrics(&metrics);
    ASSERT_EQ(TvkStartJob(300, 200, 0, 0, 0, "#!#Preview"), 0);
    for (double answer : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        metrics.fixed = answer;
        metrics.sizes.clear();
        EXPECT_EQ(TvkDrawText("text", 10, 10, 200, 40, nullptr, 0, 0), 0) << answer;
        const double size = tolv::CTolvprint::instance().fontSizeForHeight(nullptr, 0, 40);
        EXPECT_TRUE(std::isfinite(size) && size > 0) << answer;
        EXPECT_LT(metrics.sizes.size(), 100u) << answer;  // ended, at the latest at the minimum size
        ASSERT_FALSE(metrics.sizes.empty()) << answer;
        EXPECT_LE(metrics.sizes.back() * 0.95, 17.0) << answer;
    }
}

// However narrow the box: a character a line that no size fits into 4800 dots (and a 600-dot
// paragraph at the start size laid out beyond what the text layout could hold once).
TEST_F(TextItems, ATextThatNeverFitsIsDrawnAtTheMinimumAndCut) {
    struct Case {
        std::string text;
        int x, y, w, h;
    } cases[] = {
        {std::string(400, 'W'), 40, 50, 120, 12},
        {std::string(600, 'H'), 10, 10, 1, 4800},
        {paragraph(), 10, 10, 6, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text.size() << " characters in " << c.w << " x " << c.h);
        const PagePixels page =
            draw(c.text.c_str(), c.x, c.y, c.w, c.h, "DejaVu Sans", 0, 0, 0, 0, 0, 200, c.y + c.h + 10);
        const PagePixels::Box ink = page.inkBox(255);
        ASSERT_GT(ink.w, 0);
        EXPECT_GE(ink.x, c.x);
        EXPECT_GE(ink.y, c.y);
        EXPECT_LE(ink.x + ink.w, c.x + c.w);
        EXPECT_LE(ink.y + ink.h, c.y + c.h);
    }
}

TEST_F(TextItems, TheFontFillsTheBoxHeight) {
    const PagePixels page = draw("HHHH", 20, 20, 260, 60);
    const PagePixels::Box ink = page.inkBox();
    // Capitals of a font whose line is 60 dots stand well over half of it.
    EXPECT_GT(ink.h, 30);
    EXPECT_LE(ink.y + ink.h, 80);
}

TEST_F(TextItems, UnknownFamiliesDrawWithTheFallbackFace) {
    const std::string fallback = platform::graphics::Fonts::fallbackFamily();
    const PagePixels withFallback = draw("Label 123", 10, 10, 200, 30, fallback.c_str());
    ASSERT_GT(withFallback.inkBox().w, 0);
    for (const char* name : {"No Such Family", "黑体", "", static_cast<const char*>(nullptr)}) {
        const PagePixels page = draw("Label 123", 10, 10, 200, 30, name);
        EXPECT_EQ(page.argb, withFallback.argb) << (name ? name : "null");
    }
    const std::string huge(300, 'F');
    EXPECT_EQ(draw("Label 123", 10, 10, 200, 30, huge.c_str()).argb, withFallback.argb);
}

// A font height of 0 or below takes the box height; one beyond the largest font the graphics
// layer makes is shrunk to the box like any other.
TEST_F(TextItems, FontHeightsAnswerTheirCodes) {
    struct Case {
        const char* what;
        int unit;
        int fontHeight;
        int result;
        bool ink;
    } cases[] = {
        {"0: the box height", 0, 0, 0, true},
        {"negative: the box height", 0, -20, 0, true},
        {"INT_MIN: the box height", 0, INT_MIN, 0, true},
        {"24 dots", 0, 24, 0, true},
        {"100000 dots", 0, 100000, 0, true},
        {"INT_MAX dots", 0, INT_MAX, 0, true},
        {"negative hundredths: the box height", 1, -1, 0, true},
        {"3 mm", 1, 300, 0, true},
        {"1 m", 1, 100000, 0, true},
        {"INT_MAX hundredths", 1, INT_MAX, 0, true},
    };
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(c.unit ? 3750 : 300, c.unit ? 2500 : 200, 0, 0, c.unit, "#!#Preview"), 0);
        // The same 300 x 200 dot page and 200 x 40 dot box in either unit.
        const int result = c.unit ? TvkDrawText("Height", 125, 125, 2502, 500, "DejaVu Sans", c.fontHeight, 0)
                                  : TvkDrawText("Height", 10, 10, 200, 40, "DejaVu Sans", c.fontHeight, 0);
        EXPECT_EQ(result, c.result) << c.what;
        ASSERT_EQ(TvkCommitJob(), 0) << c.what;
        EXPECT_EQ(tolvtest::readPage(0).inkBox().w > 0, c.ink) << c.what;
    }
}

// Text larger than the largest font the graphics layer makes (4000 dots) is set at the largest
// size that fits its box: a box taller than that font with the box height as font height, or a
// font height beyond it, draws inside the box, large. (A narrow page keeps the page read cheap.)
TEST_F(TextItems, TextBeyondTheLargestFontIsShrunkToFit) {
    struct Case {
        const char* what;
        int w, h, fontHeight;
    } cases[] = {
        {"a box below the largest font", 1200, 3900, 0},
        {"a box above the largest font", 1200, 4100, 0},
        {"a font height above the largest font", 1200, 4100, 4500},
        {"a font height far beyond it in a small box", 1200, 300, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(1200, 4100, 0, 0, 0, "#!#Preview"), 0);
        EXPECT_EQ(TvkDrawText("Big text", 0, 0, c.w, c.h, "DejaVu Sans", c.fontHeight, 0), 0);
        ASSERT_EQ(TvkCommitJob(), 0);
        const PagePixels::Box ink = tolvtest::readPage(0).inkBox();
        ASSERT_GT(ink.w, 0);
        EXPECT_LE(ink.x + ink.w, c.w);
        EXPECT_LE(ink.y + ink.h, c.h);
        EXPECT_GT(ink.h, c.h / 4);  // set large, not at the smallest size
    }
}

// Text is drawn at the height asked up to the line of the largest font the graphics layer makes
// (4000 dots to the em: a line of 4656 dots in DejaVu Sans), and at that font above it; font
// height 0 asks the box height, so a taller box never gets smaller text. "I" stands its cap
// height: 1493 of the 2384 units of DejaVu Sans' line.
TEST_F(TextItems, TextIsDrawnAtTheHeightAskedUpToTheLargestFont) {
    constexpr double kCapOfLine = 1493.0 / 2384, kLargestLine = 4000.0 * 2384 / 2048;
    struct Case {
        int boxHeight, fontHeight;
    } cases[] = {
        {4800, 3900}, {4800, 4001}, {4800, 4500}, {4800, 4656}, {4800, 100000},
        // Boxes whose text measured a 1/1024 dot taller than the box and shrank a step: 3912, 4631
        {3911, 0},    {3912, 0},    {4000, 0},    {4001, 0},    {4100, 0},
        {4600, 0},    {4630, 0},    {4631, 0},    {4800, 0},
    };
    int smaller = 0;  // the ink of the box before, in boxes that grow
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "font height " << c.fontHeight << " in a box " << c.boxHeight << " high");
        // The page as large as the ink of the largest "I" needs (it stands 3713 dots down).
        const PagePixels::Box ink =
            draw("I", 0, 0, 1200, c.boxHeight, "DejaVu Sans", 0, 0, 0, 0, c.fontHeight, 1000, 3800).inkBox();
        const int asked = c.fontHeight ? c.fontHeight : c.boxHeight;
        EXPECT_NEAR(ink.h, std::min(asked, static_cast<int>(kLargestLine)) * kCapOfLine, 2);
        if (c.fontHeight == 0) {
            EXPECT_GE(ink.h, smaller);
            smaller = ink.h;
        }
    }
}

// A long paragraph is wrapped at the box width: whole lines of text one below the other, as many
// as its width needs at their size, inside the box, at the largest size that fits (the lines fill
// most of the box: the size before, 1 / 0.95 larger, did not fit). Boxes and font heights on
// both sides of 1400 and 1500 dots (where the paragraph's width outgrew what the text layout
// held) and of 4000 (the largest font). Each large start costs dozens of layouts of the whole
// paragraph: the table is kept to these.
TEST_F(TextItems, ALongTextIsWrappedIntoBoxesOfEveryHeight) {
    for (int boxHeight : {1400, 1500, 4100}) expectWrappedToFit(boxHeight, 0);
}

TEST_F(TextItems, ALongTextIsWrappedIntoItsBoxFromEveryFontHeight) {
    for (int fontHeight : {1400, 1500, 4100}) expectWrappedToFit(2000, fontHeight);
}

TEST_F(TextItems, AlignmentPlacesTheInk) {
    const PagePixels::Box left = draw("Mid", 20, 20, 200, 100, nullptr, 0, 0, 0, 0, 30).inkBox();
    const PagePixels::Box centre = draw("Mid", 20, 20, 200, 100, nullptr, 0, 1, 1, 0, 30).inkBox();
    const PagePixels::Box right = draw("Mid", 20, 20, 200, 100, nullptr, 0, 2, 2, 0, 30).inkBox();
    EXPECT_LT(left.x, 30);
    EXPECT_LT(left.y, 40);
    EXPECT_NEAR(centre.x + centre.w / 2.0, 120, 4);
    EXPECT_NEAR(centre.y + centre.h / 2.0, 70, 8);
    EXPECT_GT(right.x + right.w, 210);
    EXPECT_GT(right.y + right.h, 100);
    EXPECT_EQ(centre.w, left.w);
}

TEST_F(TextItems, TurnsWithTheItemAndThePage) {
    const PagePixels::Box flat = draw("Turned", 50, 50, 200, 40, nullptr, 0, 0, 0, 0, 40).inkBox();
    ASSERT_GT(flat.w, flat.h);
    for (int turns = 1; turns < 4; turns += 2) {
        // A quarter turn: the box is the item's footprint; the text is set across its long side
        // and stands upright in it.
        const PagePixels::Box item = draw("Turned", 130, 0, 40, 200, nullptr, turns, 0, 0, 0, 40).inkBox();
        EXPECT_GT(item.h, item.w) << turns;
        EXPECT_NEAR(item.h, flat.w, 2) << turns;
        EXPECT_GE(item.x, 130) << turns;
        EXPECT_LE(item.x + item.w, 170) << turns;
        EXPECT_LE(item.y + item.h, 200) << turns;
        const PagePixels::Box page = draw("Turned", 50, 50, 200, 40, nullptr, 0, 0, 0, turns).inkBox();
        EXPECT_GT(page.h, page.w) << turns;
    }
    // Half a turn mirrors the top-left placement into the bottom-right of the box.
    const PagePixels::Box half = draw("Turned", 50, 50, 200, 40, nullptr, 2).inkBox();
    EXPECT_NEAR(half.x + half.w, 250 - (flat.x - 50), 2);
    EXPECT_NEAR(half.y + half.h, 90 - (flat.y - 50), 2);
}

TEST_F(TextItems, PreviewTextIsSmoothed) {
    const PagePixels page = draw("Smooth", 10, 10, 200, 40);
    int greys = 0;
    for (uint32_t p : page.argb) greys += ((p >> 16) & 0xFF) > 0 && ((p >> 16) & 0xFF) < 255;
    EXPECT_GT(greys, 0);
}

}  // namespace
