/*
 * Pins the integer arithmetic that takes label coordinates to device dots and places content in a
 * box. Values are converted by unit and resolution, boxes and points are turned with the page and
 * shifted by the origin, and alignment then moves content of a known size inside its box. The
 * tables hold results worked out by hand, so a change in rounding, or in the order of converting,
 * turning and shifting, shows up as a difference of a dot or more.
 */
#include "UnitMapper.h"

#include <gtest/gtest.h>

#include "ItemPlacement.h"
#include "ResultCode.h"

namespace tolv {
namespace {

TEST(UnitConversion, HundredthsOfAMillimetreRoundHalfUpAtTheResolution) {
    struct Case {
        int value, unit, dpi, dots;
    } cases[] = {
        {1000, 1, 203, 80},    // 79.92 + 0.5 truncated
        {1000, 0, 203, 1000},  // unit 0: dots as given
        {2540, 1, 300, 300},
        {0, 1, 203, 0},
        {-1000, 1, 203, -79},  // -79.92 + 0.5 truncated toward zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnitMapper::dotsFromUnits(c.value, c.unit, c.dpi), c.dots) << c.value << " at " << c.dpi;
    }
    // The way back rounds too: 80 * 2540 / 203 = 1000.99, plus 0.5 and truncated, is 1001. A round
    // trip of 1000 hundredths therefore does not return 1000.
    EXPECT_EQ(UnitMapper::unitsFromDots(80, 1, 203), 1001);
    EXPECT_EQ(UnitMapper::unitsFromDots(800, 1, 203), 10010);  // 10009.85 + 0.5
    EXPECT_EQ(UnitMapper::unitsFromDots(800, 0, 203), 800);
    // Far outside the int range after scaling: held at the limit, never undefined.
    EXPECT_EQ(UnitMapper::unitsFromDots(2000000000, 1, 1), INT32_MAX);
}

TEST(UnitMapping, BoxesAndPointsTurnWithThePage) {
    // A zero W or H marks a page side the orientation does not need: a quarter turn one way uses
    // the width, the other way the height, half a turn both.
    struct Case {
        int orientation, W, H;
        DeviceBox box;    // of (10, 20, 30, 40)
        int px, py;       // of the point (10, 20)
    } cases[] = {
        {0, 0, 0, {10, 20, 30, 40}, 10, 20},
        {1, 400, 0, {400 - 60, 10, 40, 30}, 380, 10},
        {2, 400, 300, {400 - 40, 300 - 60, 30, 40}, 390, 280},
        {3, 0, 300, {20, 300 - 40, 40, 30}, 20, 290},
    };
    for (const Case& c : cases) {
        LabelSettings s;
        s.pageOrientation = static_cast<uint16_t>(c.orientation);
        s.pageWidth = c.W;
        s.pageHeight = c.H;
        const UnitMapper map(s, 203, 203);
        DeviceBox box;
        ASSERT_EQ(map.mapBox(10, 20, 30, 40, box), kOk) << c.orientation;
        EXPECT_EQ(box.x, c.box.x) << c.orientation;
        EXPECT_EQ(box.y, c.box.y) << c.orientation;
        EXPECT_EQ(box.w, c.box.w) << c.orientation;
        EXPECT_EQ(box.h, c.box.h) << c.orientation;
        // A point has no extent to subtract, so at orientation 1 it lands at 400 - 20 = 380, while
        // the box starts at 400 - (20 + 40) = 340.
        int x = 0, y = 0;
        ASSERT_EQ(map.mapPoint(10, 20, x, y), kOk);
        EXPECT_EQ(x, c.px) << c.orientation;
        EXPECT_EQ(y, c.py) << c.orientation;
    }
}

TEST(UnitMapping, OrientationsWithoutTheirPageSideGiveSix) {
    struct Case {
        // Each row leaves out a side its turn subtracts from; the side that is given must not
        // stand in for it.
        int orientation, W, H;
    } cases[] = {{1, 0, 500}, {2, 400, 0}, {2, 0, 300}, {3, 400, 0}};
    for (const Case& c : cases) {
        LabelSettings s;
        s.pageOrientation = static_cast<uint16_t>(c.orientation);
        s.pageWidth = c.W;
        s.pageHeight = c.H;
        DeviceBox box;
        int x, y;
        EXPECT_EQ(UnitMapper(s, 203, 203).mapBox(1, 2, 3, 4, box), kNoPageSize) << c.orientation;
        EXPECT_EQ(UnitMapper(s, 203, 203).mapPoint(1, 2, x, y), kNoPageSize) << c.orientation;
    }
}

TEST(UnitMapping, MillimetreBoxesAndTheOrigin) {
    LabelSettings s;
    s.unit = 1;
    s.pageOrientation = 1;
    // The page width is already in dots and is not scaled with the unit.
    s.pageWidth = 400;
    s.originX = 5;
    s.originY = 7;
    DeviceBox box;
    ASSERT_EQ(UnitMapper(s, 203, 203).mapBox(1000, 0, 2000, 1000, box), kOk);
    // x' = W - dots(y + h) = 400 - 80, y' = dots(x) = 80, then the origin.
    EXPECT_EQ(box.x, 320 + 5);
    EXPECT_EQ(box.y, 80 + 7);
    // The sides swap: the height of 1000 becomes 80 dots of width, the width of 2000 (159.84 +
    // 0.5) becomes 160 of height.
    EXPECT_EQ(box.w, 80);
    EXPECT_EQ(box.h, 160);
}

TEST(ItemPlacement, AlignmentMovesTheContentInItsBox) {
    struct Case {
        int hAlign, vAlign, itemOrientation;
        int x, y, w, h, cw, ch;
        int ex, ey, ew, eh;
    } cases[] = {
        {1, 0, 0, 100, 0, 0, 0, 40, 10, 80, 0, 40, 10},      // width 0: x is the centre anchor
        {2, 0, 0, 100, 0, 0, 0, 40, 10, 60, 0, 40, 10},      // ... the right edge
        {0, 0, 0, 100, 0, 0, 0, 40, 10, 100, 0, 40, 10},     // ... the left edge
        {1, 1, 0, 0, 0, 100, 50, 40, 10, 30, 20, 40, 10},
        {2, 2, 0, 0, 0, 100, 50, 40, 10, 60, 40, 40, 10},
        {1, 1, 1, 0, 0, 100, 50, 40, 10, 45, 5, 10, 40},     // quarter turn: content swapped
        {1, 0, 0, 0, 0, 41, 0, 40, 10, 0, 0, 40, 10},        // (41 - 40) / 2 truncates
        {1, 0, 0, 0, 0, 0, 0, 41, 10, -20, 0, 41, 10},       // -41 / 2 truncates toward zero
    };
    for (const Case& c : cases) {
        LabelSettings s;
        s.horizontalAlignment = static_cast<uint8_t>(c.hAlign);
        s.verticalAlignment = static_cast<uint8_t>(c.vAlign);
        s.itemOrientation = static_cast<uint16_t>(c.itemOrientation);
        // The call overwrites the box with the placed content, so each row is copied first.
        int x = c.x, y = c.y, w = c.w, h = c.h;
        ItemPlacement::placeItemInBox(s, x, y, w, h, c.cw, c.ch);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
        EXPECT_EQ(w, c.ew);
        EXPECT_EQ(h, c.eh);
    }
}

}  // namespace
}  // namespace tolv
