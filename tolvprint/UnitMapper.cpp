/*
 * Converts positions and sizes in the caller's units to device dots and places them on the turned
 * page. mapBox converts a box, turns it by the page orientation and then adds the origin; mapPoint
 * sends a box of no size down the same path. Both read the settings in m_s, so the page size has
 * to be set before anything is mapped on a turned page, or the result is kNoPageSize.
 */
#include "UnitMapper.h"

#include <cstdint>

#include "IntRange.h"
#include "ResultCode.h"

namespace tolv {

int UnitMapper::dotsFromUnits(int value, int unit, int dpi) {
    if (unit != 1) return value;
    // A value of 2540 gives exactly dpi dots. Adding 0.5 before truncating rounds positive values
    // to the nearest dot: 1000 at 203 dpi is 79.92, then 80.42, so 80.
    return IntRange::truncate(static_cast<double>(dpi) * value / 2540.0 + 0.5);
}

int UnitMapper::unitsFromDots(int value, int unit, int dpi) {
    // A dpi of zero or less returns the value unchanged, which also keeps the division below from
    // dividing by zero.
    if (unit != 1 || dpi <= 0) return value;
    return IntRange::truncate(static_cast<double>(value) * 2540.0 / dpi + 0.5);
}

int UnitMapper::mapBox(int x, int y, int w, int h, DeviceBox& out) const {
    const int W = m_s.pageWidth;
    const int H = m_s.pageHeight;
    // Caller coordinates near the int limits must not wrap.
    auto sum = IntRange::add;
    auto from = IntRange::sub;
    switch (m_s.pageOrientation & 3) {
    case 0:
        out = {dotsFromUnitsX(x), dotsFromUnitsY(y), dotsFromUnitsX(w), dotsFromUnitsY(h)};
        break;
    case 1:
        if (W <= 0) return kNoPageSize;
        // The far edge y + h becomes the new left edge, and width and height swap. With W 800 and
        // unit 0, the box 10, 20, 100, 50 becomes 730, 10, 50, 100 before the origin is added.
        out = {from(W, dotsFromUnitsX(sum(y, h))), dotsFromUnitsY(x), dotsFromUnitsX(h), dotsFromUnitsY(w)};
        break;
    case 2:
        if (W <= 0 || H <= 0) return kNoPageSize;
        out = {from(W, dotsFromUnitsX(sum(x, w))), from(H, dotsFromUnitsY(sum(y, h))), dotsFromUnitsX(w),
               dotsFromUnitsY(h)};
        break;
    default:
        if (H <= 0) return kNoPageSize;
        out = {dotsFromUnitsX(y), from(H, dotsFromUnitsY(sum(x, w))), dotsFromUnitsX(h), dotsFromUnitsY(w)};
        break;
    }
    // Added after the turn, so the origin shifts along the device axes whatever the page
    // orientation.
    out.x = sum(out.x, m_s.originX);
    out.y = sum(out.y, m_s.originY);
    return kOk;
}

int UnitMapper::mapPoint(int x, int y, int& outX, int& outY) const {
    DeviceBox box;
    const int result = mapBox(x, y, 0, 0, box);
    outX = box.x;
    outY = box.y;
    return result;
}

}  // namespace tolv
