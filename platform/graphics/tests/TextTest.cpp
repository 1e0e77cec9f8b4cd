// Text with the fonts of fonts-dejavu-core: families and the fallback face, a font file added at
// run time, extents, placement in a box, clipping, single-bit glyphs.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "InkBox.h"
#include "Paragraph.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/TextHeightBound.h"
#include "platform/graphics/TextLayout.h"

using namespace platform::graphics;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TextStyle dejaVu(double size) {
    TextStyle s;
    s.family = "DejaVu Sans";
    s.sizePx = size;
    return s;
}

// DejaVu Sans with its family renamed in the name table (ASCII and UTF-16BE records), so the
// copy is a face fontconfig does not know yet.
std::string renamedDejaVu(const std::string& folder) {
    std::ifstream in(kDejaVu, std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto replaceAll = [&font](const std::string& from, const std::string& to) {
        for (size_t at = font.find(from); at != std::string::npos; at = font.find(from, at + to.size()))
            font.replace(at, from.size(), to);
    };
    auto utf16 = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += std::string(1, '\0') + c;
        return out;
    };
    replaceAll("DejaVu Sans", "QvTest Sans");
    replaceAll(utf16("DejaVu Sans"), utf16("QvTest Sans"));
    const std::string path = folder + "/QvTestSans.ttf";
    std::ofstream(path, std::ios::binary) << font;
    return path;
}

std::vector<uint8_t> drawn(int width, int height, const std::string& text, const TextStyle& style, const TextBox& box) {
    Surface surface(Surface::Format::Argb32, width, height);
    surface.clear(0xFFFFFFFFu);
    Canvas canvas(surface);
    TextLayout::drawInBox(canvas, text, style, box);
    return surface.toGrey();
}

}  // namespace

TEST(Fonts, FamiliesResolveWithTheSansSerifFallback) {
    EXPECT_TRUE(Fonts::hasFamily("DejaVu Sans"));
    EXPECT_TRUE(Fonts::hasFamily("dejavu sans"));  // fontconfig matches families without case
    EXPECT_EQ(Fonts::fallbackFamily(), "DejaVu Sans");
    for (const char* unknown : {"No Such Family 42", "黑体", ""}) {
        EXPECT_FALSE(Fonts::hasFamily(unknown)) << unknown;
        EXPECT_EQ(Fonts::resolveFamily(unknown), "DejaVu Sans") << unknown;
    }
    TextStyle style = dejaVu(20);
    style.family = "No Such Family 42";
    EXPECT_EQ(TextLayout("x", style).family(), "DejaVu Sans");
}

TEST(Fonts, AFontFileAddedAtRunTimeServesItsFamily) {
    char folder[] = "/tmp/qvfonts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = renamedDejaVu(folder);
    EXPECT_FALSE(Fonts::hasFamily("QvTest Sans"));
    EXPECT_EQ(Fonts::resolveFamily("QvTest Sans"), "DejaVu Sans");  // resolved names are remembered
    const uint64_t generation = Fonts::generation();
    EXPECT_EQ(Fonts::addFontFile(path), (std::vector<std::string>{"QvTest Sans"}));
    EXPECT_TRUE(Fonts::hasFamily("QvTest Sans"));
    EXPECT_GT(Fonts::generation(), generation);
    EXPECT_EQ(Fonts::resolveFamily("QvTest Sans"), "QvTest Sans");  // until fonts are added
    TextStyle style = dejaVu(40);
    style.family = "QvTest Sans";
    EXPECT_EQ(TextLayout("Hg", style).family(), "QvTest Sans");
    // Same glyphs as DejaVu Sans, so the same extents.
    EXPECT_DOUBLE_EQ(TextLayout("Hg", style).inkExtents().width, TextLayout("Hg", dejaVu(40)).inkExtents().width);

    // Not a font, a folder, a FIFO (never opened), a missing file: nothing added.
    const std::string text = std::string(folder) + "/notes.ttf", fifo = std::string(folder) + "/pipe.ttf";
    std::ofstream(text) << "not a font";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& bad : {text, std::string(folder), fifo, std::string(folder) + "/missing.ttf"})
        EXPECT_TRUE(Fonts::addFontFile(bad).empty()) << bad;
    for (const std::string& f : {path, text, fifo}) unlink(f.c_str());
    rmdir(folder);
}

TEST(TextLayout, ExtentsFollowTheFontsMetrics) {
    // DejaVu Sans: capital height 1493 and line height 2384 of 2048 units to the em.
    const TextLayout capital("H", dejaVu(100));
    EXPECT_NEAR(capital.inkExtents().height, 100.0 * 1493 / 2048, 1.5);
    EXPECT_NEAR(capital.logicalExtents().height, 100.0 * 2384 / 2048, 1.5);
    EXPECT_GT(TextLayout("WWWW", dejaVu(20)).logicalExtents().width, 2 * TextLayout("iiii", dejaVu(20)).logicalExtents().width);
    EXPECT_EQ(TextLayout("", dejaVu(20)).inkExtents().width, 0);

    // Letter spacing goes between characters (three gaps in four); two lines double the height.
    TextStyle spaced = dejaVu(20);
    spaced.letterSpacingPx = 5;
    EXPECT_NEAR(TextLayout("ABCD", spaced).logicalExtents().width - TextLayout("ABCD", dejaVu(20)).logicalExtents().width,
                15, 1);
    EXPECT_NEAR(TextLayout("A\nB", dejaVu(20)).logicalExtents().height,
                2 * TextLayout("A", dejaVu(20)).logicalExtents().height, 1);
    // Wrapping at a width breaks the words onto lines within it.
    const TextLayout wrapped("alpha beta gamma delta", dejaVu(20), 80, TextBox::Wrap::Word);
    EXPECT_LE(wrapped.logicalExtents().width, 80);
    EXPECT_GT(wrapped.logicalExtents().height, 2 * TextLayout("a", dejaVu(20)).logicalExtents().height);

    // Invalid UTF-8 is set (as U+FFFD), never refused; sizes must be sensible.
    EXPECT_GT(TextLayout(std::string("a\xff\xfe" "b"), dejaVu(20)).logicalExtents().width, 0);
    for (double bad : {0.0, -5.0, std::nan(""), 1e9}) EXPECT_THROW(TextLayout("a", dejaVu(bad)), GraphicsError) << bad;
}

TEST(TextLayout, AlignmentPlacesTheTextInItsBox) {
    using H = TextBox::HAlign;
    using V = TextBox::VAlign;
    const double w = TextLayout("Mm", dejaVu(20)).logicalExtents().width;
    struct {
        H h;
        V v;
        double left;  // where the logical box starts
    } cases[] = {{H::Left, V::Top, 20}, {H::Centre, V::Middle, 20 + (160 - w) / 2}, {H::Right, V::Bottom, 180 - w}};
    for (const auto& c : cases) {
        TextBox box{20, 10, 160, 60, c.h, c.v};
        const InkBox ink = inkBox(drawn(200, 80, "Mm", dejaVu(20), box), 200, 80);
        SCOPED_TRACE(static_cast<int>(c.h));
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.left, c.left + 2, 3);  // M's left bearing is about 2 px at this size
        if (c.v == V::Top) {
            EXPECT_NEAR(ink.top, 10 + 20 * (1901 - 1493) / 2048.0, 2);  // ascent less cap height
        } else if (c.v == V::Middle) {
            EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 40, 4);
        } else {
            EXPECT_LE(ink.bottom, 69);
            EXPECT_GE(ink.bottom, 60);
        }
    }
}

TEST(TextLayout, BoxesClipAndSingleBitTextHasNoGreys) {
    // A text far larger than its box leaves no ink outside it.
    TextBox box{30, 20, 40, 15};
    const std::vector<uint8_t> grey = drawn(120, 60, "WWWWWW", dejaVu(40), box);
    const InkBox ink = inkBox(grey, 120, 60, 0, 0, -1, -1, 255);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.left, 30);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.right, 69);
    EXPECT_LE(ink.bottom, 34);

    TextStyle style = dejaVu(23);
    TextBox all{0, 0, 200, 60};
    auto levels = [&](bool antialias) {
        style.antialias = antialias;
        const std::vector<uint8_t> g = drawn(200, 60, "Qwerty 0.5%", style, all);
        return std::set<uint8_t>(g.begin(), g.end());
    };
    EXPECT_EQ(levels(false), (std::set<uint8_t>{0, 255}));
    EXPECT_GT(levels(true).size(), 10u);
}

// pango keeps lengths in 32-bit units of 1/1024 pixel: a paragraph wider than about 2.1 million
// pixels unwrapped (this one from an em of about 1253, ten of them at 150), or a layout that
// tall, is beyond them. Extents stay true there: whole lines of the font's height (at the line
// spacing), as many as the paragraph's width needs at the wrap width, as wide as it with letter
// spacing between its characters, and the ink down from the top of the first line as its letters.
TEST(TextLayout, ExtentsOfLongParagraphsStayTrueAtEverySize) {
    struct Case {
        double em, wrap;
        int copies;
        double letterSpacing = 0, lineSpacing = 0;
        const char* more = "";              // a paragraph after the long one
        size_t length = std::string::npos;  // of the long paragraph
    } cases[] = {
        {1000, 4800, 1},  // within the units
        {1300, 4800, 1},  // the paragraph's width beyond them
        {3000, 4800, 1},  // ... by more than twice
        {4000, 4800, 1},
        {700, 300, 1},   // the wrapped height beyond them
        {150, 600, 10},  // a long text at a small size
        {1300, 0, 1},    // one line, unwrapped
        {1300, 0, 1, 100},            // letter spacing takes it further beyond
        {500, 600, 1, 0, 2},          // only the line spacing takes the height beyond
        {1300, 4800, 1, 0, 0, "\nend"},  // a short paragraph after the long one
        {4000, 1, 1, 0, 0, "", 600},  // a character a line: 600 lines of the largest font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "em " << c.em << " wrap " << c.wrap << " copies " << c.copies
                                          << " letter spacing " << c.letterSpacing << " line spacing "
                                          << c.lineSpacing << " then \"" << c.more << "\" length " << c.length);
        const std::string longest = paragraph(c.copies).substr(0, c.length);
        const std::string text = longest + c.more;
        // The paragraph's width, from a size far inside the units (letter spacing does not scale:
        // it goes between each two of its characters); one line's height and the line pitch.
        const double width = TextLayout(longest, dejaVu(20)).logicalExtents().width * c.em / 20 +
                             c.letterSpacing * static_cast<double>(longest.size() - 1);
        const double line = TextLayout("Hg", dejaVu(c.em)).logicalExtents().height;
        const double pitch = line * (c.lineSpacing > 0 ? c.lineSpacing : 1);
        TextStyle style = dejaVu(c.em);
        style.letterSpacingPx = c.letterSpacing;
        style.lineSpacing = c.lineSpacing;
        const TextLayout layout(text, style, c.wrap, TextBox::Wrap::Word);
        const TextRect extents = layout.logicalExtents();
        // The ink starts at the top of the first line's tallest letter: the paragraph's are
        // capitals, letters with ascenders and smaller ones.
        const double ascender = TextLayout("l", style).inkExtents().y, capital = TextLayout("L", style).inkExtents().y;
        EXPECT_GE(layout.inkExtents().y, ascender - 1);
        EXPECT_LE(layout.inkExtents().y, capital + 1);
        if (c.wrap == 0) {
            EXPECT_NEAR(extents.width, width, width * 0.005);
            EXPECT_NEAR(extents.height, line, 1);
            continue;
        }
        // A letter and its hyphen wider than the wrap width stand alone on a line.
        const double widest = std::max(c.wrap, 1.4 * c.em);
        EXPECT_GT(extents.width, 0);
        EXPECT_LE(extents.width, widest);
        const double lines = (extents.height - line) / pitch + 1;
        // Line spacing set smaller and scaled back rounds each line a little.
        EXPECT_NEAR(lines, std::round(lines), c.lineSpacing > 0 ? 0.1 : 0.01);
        EXPECT_GE(lines, width / widest);
        EXPECT_LE(lines, static_cast<double>(text.size()));
    }
}

// A layout beyond the units is drawn as a layout within them draws: a blank line keeps its
// height, underline and strikeout their thickness, and the lines stand in the box wherever the
// box is. The text: a few lines, the last of them spaces and a full stop (whose underline or
// strikeout shows apart from other ink), over a line of
// 72000 letters (at an em of 100 about twice the units wide) below the box, cut by it.
TEST(TextLayout, LayoutsBeyondTheUnitsDrawLikeLayoutsWithinThem) {
    const std::string head = "A\n\nB\n    .";
    const std::string beyond = head + "\n" + std::string(72000, 'x');
    const int w = 480, h = 520;
    const TextBox box{37, 23, 400, 4 * TextLayout("A", dejaVu(100)).logicalExtents().height};
    for (int decoration = 0; decoration < 3; ++decoration) {
        SCOPED_TRACE(decoration == 0 ? "plain" : decoration == 1 ? "underline" : "strikeout");
        TextStyle style = dejaVu(100);
        style.underline = decoration == 1;
        style.strikeout = decoration == 2;
        const std::vector<uint8_t> within = drawn(w, h, head, style, box), drawnBeyond = drawn(w, h, beyond, style, box);
        const std::vector<InkBand> lines = inkBands(within, w, h), linesBeyond = inkBands(drawnBeyond, w, h);
        if (decoration == 0) ASSERT_EQ(lines.size(), 3u);  // A, B and the full stop
        else ASSERT_GE(lines.size(), 4u);                  // and the line over or under the spaces
        ASSERT_EQ(linesBeyond.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_NEAR(linesBeyond[i].top, lines[i].top, 1) << i;
            EXPECT_NEAR(linesBeyond[i].bottom, lines[i].bottom, 1) << i;
        }
        // pango strikes the first line of some layouts with a very long line (within the units
        // as well) out to the layout's width: the ink's sides are compared without decorations.
        if (decoration != 0) continue;
        const InkBox ink = inkBox(within, w, h), inkBeyond = inkBox(drawnBeyond, w, h);
        EXPECT_NEAR(inkBeyond.left, ink.left, 1);
        EXPECT_NEAR(inkBeyond.right, ink.right, 1);
    }
}

// A layout beyond the units is drawn where its extents say, and leaves the canvas as it found
// it: a square drawn next on the page stands where it would without the text. The text: "H" over
// an unwrapped paragraph of 32409 characters (at an em of 150 past the units), drawn at a point,
// into a box that clips it, and into a box turned a quarter as a label's items are; the square
// below them.
TEST(TextLayout, LayoutsBeyondTheUnitsLeaveTheCanvasAsTheyFoundIt) {
    enum class Way { At, InBox, InTurnedBox };
    const std::string text = "H\n" + paragraph(10);
    const TextStyle style = dejaVu(150);
    const TextLayout layout(text, style);
    const TextRect logical = layout.logicalExtents(), ink = layout.inkExtents();
    const int w = 480, h = 520, x = 37, y = 23;
    const InkBox square{400, 440, 459, 499};
    for (Way way : {Way::At, Way::InBox, Way::InTurnedBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        Surface surface(Surface::Format::Argb32, w, h);
        surface.clear(0xFFFFFFFFu);
        Canvas canvas(surface);
        switch (way) {
            case Way::At: layout.drawAt(canvas, x, y); break;
            case Way::InBox: TextLayout::drawInBox(canvas, text, style, {x, y, 400, 360}); break;
            case Way::InTurnedBox:  // the page's x 37 to 397 and y 23 to 423
                canvas.save();
                canvas.translate(x + 360, y);
                canvas.rotate(90);
                TextLayout::drawInBox(canvas, text, style, {0, 0, 400, 360});
                canvas.restore();
                break;
        }
        canvas.rectangle(square.left, square.top, square.right - square.left + 1, square.bottom - square.top + 1);
        canvas.fill();
        const std::vector<uint8_t> grey = surface.toGrey();
        EXPECT_EQ(inkBox(grey, w, h, 0, 430), square);
        const InkBox drawnText = inkBox(grey, w, h, 0, 0, -1, 429);
        ASSERT_FALSE(drawnText.empty());
        if (way == Way::InTurnedBox) continue;
        EXPECT_NEAR(drawnText.left, x + ink.x - logical.x, 1);
        EXPECT_NEAR(drawnText.top, y + ink.y - logical.y, 1);
    }
}

// A text drawn leaves no font of its own in the canvas's state: the font is released before the
// drawing ends, under the text lock (cairo's glyph cache, which a font released takes part in,
// is safe only under it), and not by a later restore, transform or end of the canvas outside it.
// A state without a font answers cairo's toy face.
TEST(TextLayout, DrawingLeavesNoFontInTheCanvas) {
    Surface surface(Surface::Format::Argb32, 200, 100);
    Canvas canvas(surface);
    for (const std::string& text : {std::string("Hg"), "H\n" + paragraph(10)}) {  // within and past the units
        TextLayout(text, dejaVu(150)).drawAt(canvas, 0, 0);
        EXPECT_EQ(cairo_font_face_get_type(cairo_get_font_face(canvas.native())), CAIRO_FONT_TYPE_TOY) << text.size();
    }
}

// A text's height bound, measured once unwrapped, stays at or below the height the text is laid
// out to at other sizes and wraps (a fit skips sizes by it): wraps narrower than a character,
// white space that hangs past a line's end or fills lines of its own, several fonts and
// paragraphs, line spacing, layouts beyond pango's units. Where lines are full and the em a
// label's, it is close below: lines hold a hyphen and up to a character less than the wrap
// width, and the bound a margin for the rounding of every glyph.
TEST(TextLayout, HeightBoundsStayBelowTheHeightsLaidOut) {
    struct Case {
        std::string text;
        double em, lineSpacing;
        std::vector<double> wraps;
        bool close = false;
    } cases[] = {
        {"ABC", 100, 0, {1, 7, 60, 333}},
        {"a b c d e f g h", 100, 0, {1, 7, 60, 333}},
        {"x" + std::string(200, ' ') + "y", 100, 0, {1, 7, 60}},
        {"Grüße 黑体 Grüße 黑体 Grüße", 60, 0, {1, 60, 333}},
        {"A\n\n\nB\nC\n", 80, 0, {0, 1, 60}},
        {"a\tb\t\tc d\te", 80, 0, {1, 60}},
        {"", 50, 0, {0, 60}},
        {paragraph().substr(0, 700), 40, 0.5, {60, 333, 2400}},
        {paragraph().substr(0, 700), 40, 2, {60, 333, 2400}},
        {longWord(3000), 30, 0, {60, 333, 2400}, true},
        {paragraph(10), 150, 0, {4800}, true},  // measured beyond the units
    };
    for (const Case& c : cases) {
        TextStyle style = dejaVu(c.em);
        style.lineSpacing = c.lineSpacing;
        const TextHeightBound bound = TextLayout::heightBound(c.text, style);
        for (double factor : {1.0, 0.6, 0.13}) {
            for (double wrap : c.wraps) {
                SCOPED_TRACE(::testing::Message() << c.text.substr(0, 20) << " em " << c.em << " line spacing "
                                                  << c.lineSpacing << " at " << factor << " wrapped at " << wrap);
                TextStyle at = style;
                at.sizePx = c.em * factor;
                const double height =
                    TextLayout(c.text, at, wrap, wrap > 0 ? TextBox::Wrap::Word : TextBox::Wrap::None)
                        .logicalExtents()
                        .height;
                const double least = bound.at(wrap, factor);
                EXPECT_LE(least, height);
                if (c.close && at.sizePx >= 10 && wrap >= 10 * at.sizePx) {
                    EXPECT_GT(least, 0.8 * height);
                }
            }
        }
    }
    EXPECT_EQ(TextHeightBound().at(100, 1), 0);  // made empty: nothing known
}

// Drawn, such a text is wrapped into its box: its first lines stand where a short text of its
// first words sets them (two lines and a third cut by the box).
TEST(TextLayout, LongParagraphsAreDrawnOnWrappedLines) {
    const int w = 900, h = 420;
    TextBox box{0, 0, w, h, TextBox::HAlign::Left, TextBox::VAlign::Top, TextBox::Wrap::Word};
    const std::vector<InkBand> lines = inkBands(drawn(w, h, paragraph(10), dejaVu(150), box), w, h);
    const std::string firstWords = paragraph().substr(0, 40);
    const std::vector<InkBand> shortLines = inkBands(drawn(w, h, firstWords, dejaVu(150), box), w, h);
    ASSERT_EQ(shortLines.size(), 3u);
    ASSERT_EQ(lines.size(), 3u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].top, shortLines[i].top, 1) << i;
        EXPECT_NEAR(lines[i].bottom, shortLines[i].bottom, 1) << i;
    }
}
