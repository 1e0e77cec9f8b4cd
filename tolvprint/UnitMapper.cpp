#include "UnitMapper.h"

#include <cstdint>

#include "ResultCode.h"

namespace tolv {

namespace {

// Truncation toward zero, held inside the int range (a cast of a larger double is undefined).
int truncated(double v) {
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int>(v);
}

}  // namespace

int UnitMapper::dotsFromUnits(int value, int unit, int dpi) {
    if (unit != 1) return value;
    return truncated(static_cast<double>(dpi) * value / 2540.0 + 0.5);
}

int UnitMapper::unitsFromDots(int value, int unit, int dpi) {
    if (unit != 1 || dpi <= 0) return value;
    return truncated(static_cast<double>(value) * 2540.0 / dpi + 0.5);
}

int UnitMapper::mapBox(int x, int y, int w, int h, DeviceBox& out) const {
    const int W = m_s.pageWidth;
    const int H = m_s.pageHeight;
    // Sums in 64 bits: caller coordinates near the int limits must not wrap.
    auto sum = [](int a, int b) {
        const long long s = static_cast<long long>(a) + b;
        return static_cast<int>(s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : s));
    };
    switch (m_s.pageOrientation & 3) {
    case 0:
        out = {dotsFromUnitsX(x), dotsFromUnitsY(y), dotsFromUnitsX(w), dotsFromUnitsY(h)};
        break;
    case 1:
        if (W <= 0) return kNoPageSize;
        out = {W - dotsFromUnitsX(sum(y, h)), dotsFromUnitsY(x), dotsFromUnitsX(h), dotsFromUnitsY(w)};
        break;
    case 2:
        if (W <= 0 || H <= 0) return kNoPageSize;
        out = {W - dotsFromUnitsX(sum(x, w)), H - dotsFromUnitsY(sum(y, h)), dotsFromUnitsX(w), dotsFromUnitsY(h)};
        break;
    default:
        if (H <= 0) return kNoPageSize;
        out = {dotsFromUnitsX(y), H - dotsFromUnitsY(sum(x, w)), dotsFromUnitsX(h), dotsFromUnitsY(w)};
        break;
    }
    out.x += m_s.originX;
    out.y += m_s.originY;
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
