#pragma once
#include <cstdint>

// Millimetres, dots and inches. Every conversion to an integer goes through here, so a NaN or
// a huge value from a client clamps instead of overflowing.
class Units {
public:
    static constexpr double kMmPerInch = 25.4;

    // Nearest integer, clamped to the int range; NaN gives 0.
    static int toInt(double value);
    // mm at dotsPerMm, to the nearest dot. Item edges are converted one by one, so neighbouring
    // items meet without a gap.
    static int dots(double mm, double dotsPerMm) { return toInt(mm * dotsPerMm); }
};
