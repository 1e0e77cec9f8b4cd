// Shapes measured on preview pages in every page and item orientation.
#include <gtest/gtest.h>

#include <cmath>

#include "CTolvprint.h"
#include "PageReader.h"
#include "Tolvprint.h"

namespace {

using tolvtest::PagePixels;

constexpr int kLabelW = 240;
constexpr int kLabelH = 160;

// A page with one item drawn by `draw`, in the given orientations.
template <typename F>
PagePixels pageWith(int pageOrientation, int itemOrientation, F&& draw) {
    tolvtest::resetEngine();
    EXPECT_EQ(TvkStartJob(kLabelW, kLabelH, 0, pageOrientation, 0, "#!#Preview"), 0);
    EXPECT_EQ(TvkSetItemOrientation(itemOrientation), 0);
    EXPECT_EQ(draw(), 0);
    EXPECT_EQ(TvkCommitJob(), 0);
    return tolvtest::readPage(0);
}

// The device box of a label box, as the engine maps it.
tolv::DeviceBox deviceBox(int x, int y, int w, int h) {
    tolv::DeviceBox box;
    tolv::CTolvprint::instance().mapBox(x, y, w, h, box);
    return box;
}

int blackPixels(const PagePixels& page) {
    int n = 0;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) n += page.grey(x, y) < 128;
    return n;
}

void expectBox(const PagePixels::Box& ink, const tolv::DeviceBox& want, const std::string& what) {
    EXPECT_NEAR(ink.x, want.x, 1) << what;
    EXPECT_NEAR(ink.y, want.y, 1) << what;
    EXPECT_NEAR(ink.x + ink.w, want.x + want.w, 1) << what;
    EXPECT_NEAR(ink.y + ink.h, want.y + want.h, 1) << what;
}

// Lengths of the black runs along row y from x0 to x1 (excluded).
std::vector<int> blackRuns(const PagePixels& page, int y, int x0, int x1) {
    std::vector<int> runs;
    int run = 0;
    for (int x = x0; x < x1; ++x) {
        if (page.grey(x, y) < 128) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run) runs.push_back(run);
    return runs;
}

class Shapes : public ::testing::Test {
protected:
    void TearDown() override { tolvtest::resetEngine(); }
};

TEST_F(Shapes, OutlinesStayInsideTheirBoxInEveryOrientation) {
    for (int page = 0; page < 4; ++page) {
        for (int item = 0; item < 4; ++item) {
            const std::string what = "page " + std::to_string(page) + " item " + std::to_string(item);
            tolv::DeviceBox want;
            auto expectOutline = [&](const PagePixels& p, const char* shape) {
                expectBox(p.inkBox(), want, what + " " + shape);
                EXPECT_EQ(p.grey(want.x + want.w / 2, want.y + want.h / 2), 255) << what << shape;  // hollow
            };
            PagePixels p = pageWith(page, item, [&] {
                want = deviceBox(20, 30, 100, 50);
                return TvkDrawRectangle(20, 30, 100, 50, 6);
            });
            expectOutline(p, "rectangle");
            // The stroke is 6 dots wide, all inside the box.
            EXPECT_LT(p.grey(want.x + 2, want.y + want.h / 2), 128) << what;
            EXPECT_EQ(p.grey(want.x + 8, want.y + want.h / 2), 255) << what;
            p = pageWith(page, item, [] { return TvkDrawEllipse(20, 30, 100, 50, 4); });
            expectOutline(p, "ellipse");
            p = pageWith(page, item, [] { return TvkDrawRoundRectangle(20, 30, 100, 50, 10, 10, 4); });
            expectOutline(p, "round rectangle");
        }
    }
}

TEST_F(Shapes, FillsCoverTheirArea) {
    for (int page = 0; page < 4; ++page) {
        tolv::DeviceBox want;
        PagePixels p = pageWith(page, 0, [&] {
            want = deviceBox(10, 20, 100, 60);
            return TvkFillRectangle(10, 20, 100, 60);
        });
        expectBox(p.inkBox(), want, "rectangle " + std::to_string(page));
        EXPECT_NEAR(blackPixels(p), 6000, 120);
        p = pageWith(page, 0, [] { return TvkFillEllipse(10, 20, 100, 60); });
        EXPECT_NEAR(blackPixels(p), M_PI / 4 * 6000, 120) << page;
        // Corners of 20 x 10: the rectangle less four corner pieces of (1 - pi/4) x 20 x 10.
        p = pageWith(page, 0, [] { return TvkFillRoundRectangle(10, 20, 100, 60, 20, 10); });
        EXPECT_NEAR(blackPixels(p), 6000 - (1 - M_PI / 4) * 4 * 20 * 10, 120) << page;
        // Corners larger than half the box: an ellipse.
        p = pageWith(page, 0, [] { return TvkFillRoundRectangle(10, 20, 100, 60, 500, 500); });
        EXPECT_NEAR(blackPixels(p), M_PI / 4 * 6000, 150) << page;
    }
}

TEST_F(Shapes, LinesAndDashPeriods) {
    // Width 6 inset: the line's coordinates mark its top edge.
    PagePixels p = pageWith(0, 0, [] { return TvkDrawLine(10, 50, 110, 50, 6); });
    PagePixels::Box ink = p.inkBox();
    EXPECT_EQ(ink.x, 10);
    EXPECT_EQ(ink.w, 100);
    EXPECT_EQ(ink.y, 50);
    EXPECT_EQ(ink.h, 6);
    p = pageWith(0, 0, [] { return TvkDrawLine(110, 50, 10, 50, 6); });
    EXPECT_EQ(p.inkBox().y, 44);  // drawn right to left: above

    // Dashes in pen widths: 3 and 2 at width 2 are 6 dots on, 4 off.
    for (int page = 0; page < 4; ++page) {
        p = pageWith(page, 0, [] { return TvkDrawDashLine2(10, 50, 110, 50, 2, 3, 2); });
        const PagePixels::Box box = p.inkBox();
        const bool vertical = page & 1;
        std::vector<int> runs;
        int run = 0;
        bool inRun = false;
        const int n = vertical ? box.h : box.w;
        for (int i = 0; i < n; ++i) {
            const int x = vertical ? box.x + box.w / 2 : box.x + i;
            const int y = vertical ? box.y + i : box.y + box.h / 2;
            const bool black = p.grey(x, y) < 128;
            if (black) ++run;
            if (black != inRun && inRun) {
                runs.push_back(run);
                run = 0;
            }
            inRun = black;
        }
        if (run) runs.push_back(run);
        ASSERT_EQ(runs.size(), 10u) << page;
        for (int r : runs) EXPECT_EQ(r, 6) << page;
        EXPECT_EQ(n, 96) << page;  // ten dashes of 6 with nine gaps of 4 (the last gap is open)
    }
    // Four values, in widths of 2: 8 on, 2 off, 2 on, 2 off; the stroke covers rows 20 and 21.
    p = pageWith(0, 0, [] {
        const int pattern[4] = {4, 1, 1, 1};
        return TvkDrawDashLine(10, 20, 110, 20, 2, pattern, 4);
    });
    for (int row : {20, 21}) {
        EXPECT_EQ(p.grey(10, row), 0);
        EXPECT_EQ(p.grey(17, row), 0);
        EXPECT_EQ(p.grey(18, row), 255);
        EXPECT_EQ(p.grey(20, row), 0);
        EXPECT_EQ(p.grey(22, row), 255);
        EXPECT_EQ(p.grey(24, row), 0);
    }
    EXPECT_EQ(p.inkBox().h, 2);
}

TEST_F(Shapes, ZeroDashEntriesDrawTheSmallestMarkOrGap) {
    // Width 2: entries are pen widths; an entry of 0 becomes one dot.
    struct Case {
        int dash, space;
        std::vector<int> runs;  // along the line's 100 dots
    } cases[] = {
        {0, 3, std::vector<int>(15, 1)},                           // dots every 7
        {3, 0, [] { std::vector<int> r(14, 6); r.push_back(2); return r; }()},  // 6 on, 1 off
        {0, 0, std::vector<int>(50, 1)},                           // every other dot
    };
    for (const Case& c : cases) {
        const PagePixels p = pageWith(0, 0, [&] { return TvkDrawDashLine2(10, 50, 110, 50, 2, c.dash, c.space); });
        for (int row : {50, 51}) EXPECT_EQ(blackRuns(p, row, 0, kLabelW), c.runs) << c.dash << "," << c.space;
    }
    const PagePixels four = pageWith(0, 0, [] { return TvkDrawDashLine4(10, 50, 110, 50, 2, 2, 0, 0, 1); });
    // 4 on, 1 off, 1 on, 2 off.
    EXPECT_EQ(blackRuns(four, 50, 10, 26), (std::vector<int>{4, 1, 4, 1}));
}

TEST_F(Shapes, ArgumentRules) {
    ASSERT_EQ(TvkStartJob(kLabelW, kLabelH, 0, 0, 0, "#!#Preview"), 0);
    const int pattern[2] = {3, 2};
    const int negative[2] = {3, -2};
    const int zero[2] = {3, 0};
    struct Case {
        const char* what;
        int result;
        int got;
    } cases[] = {
        {"line width 0", 1, TvkDrawLine(0, 0, 10, 0, 0)},
        {"dash count 0", 1, TvkDrawDashLine(0, 0, 10, 0, 2, pattern, 0)},
        {"dash null", 1, TvkDrawDashLine(0, 0, 10, 0, 2, nullptr, 2)},
        {"dash width 0", 1, TvkDrawDashLine(0, 0, 10, 0, 0, pattern, 2)},
        {"dash negative", 1, TvkDrawDashLine(0, 0, 10, 0, 2, negative, 2)},
        {"dash zero", 0, TvkDrawDashLine(0, 0, 10, 0, 2, zero, 2)},
        {"rectangle width 0", 1, TvkDrawRectangle(0, 0, 10, 10, 0)},
        {"rectangle no height", 1, TvkDrawRectangle(0, 0, 10, 0, 1)},
        {"ellipse negative", 1, TvkDrawEllipse(0, 0, -10, 10, 1)},
        {"fill no width", 1, TvkFillRectangle(0, 0, 0, 10)},
        {"round corner 0", 1, TvkDrawRoundRectangle(0, 0, 10, 10, 0, 4, 1)},
        {"round fill corner 0", 1, TvkFillRoundRectangle(0, 0, 10, 10, 4, 0)},
        {"rectangle 10 x 4 width 5", 0, TvkDrawRectangle(0, 0, 10, 4, 5)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.result) << c.what;
    // Orientation 1 without a page width: 6 from every item that maps coordinates.
    ASSERT_EQ(TvkStartJob(100, 0, 0, 1, 0, "#!#Preview"), 0);  // the device width is the height: 0
    EXPECT_EQ(TvkDrawLine(0, 0, 10, 0, 1), 6);
    EXPECT_EQ(TvkDrawRectangle(0, 0, 10, 10, 1), 6);
    EXPECT_EQ(TvkFillEllipse(0, 0, 10, 10), 6);
    EXPECT_EQ(TvkDrawText("x", 0, 0, 10, 10, nullptr, 0, 0), 6);
    const uint8_t px[4] = {0, 0, 0, 255};
    EXPECT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 6);
}

}  // namespace
