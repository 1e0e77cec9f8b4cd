#pragma once
#include "LabelSettings.h"

namespace tolv {

// A box or point in device dots on the page.
struct DeviceBox {
    int x = 0, y = 0, w = 0, h = 0;
};

// The unit and page-orientation conversions every drawing item uses. Values are ints computed
// in double precision and truncated toward zero, as the label layouts expect.
class UnitMapper {
public:
    UnitMapper(const LabelSettings& settings, int dpiX, int dpiY) : m_s(settings), m_dpiX(dpiX), m_dpiY(dpiY) {}

    static int dotsFromUnits(int value, int unit, int dpi);
    static int unitsFromDots(int value, int unit, int dpi);
    int dotsFromUnitsX(int v) const { return dotsFromUnits(v, m_s.unit, m_dpiX); }
    int dotsFromUnitsY(int v) const { return dotsFromUnits(v, m_s.unit, m_dpiY); }
    int unitsFromDotsX(int v) const { return unitsFromDots(v, m_s.unit, m_dpiX); }
    int unitsFromDotsY(int v) const { return unitsFromDots(v, m_s.unit, m_dpiY); }

    // Label box (settings unit, label orientation) to device dots; 0, or 6 when the page
    // orientation needs a page side the job lacks.
    int mapBox(int x, int y, int w, int h, DeviceBox& out) const;
    int mapPoint(int x, int y, int& outX, int& outY) const;

private:
    const LabelSettings& m_s;
    int m_dpiX;
    int m_dpiY;
};

}  // namespace tolv
