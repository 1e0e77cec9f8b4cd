/*
 * Rounds a double to an int, settling NaN and out-of-range values before std::lround and the cast
 * see them.
 */
#include "Units.h"

#include <cmath>
#include <limits>

int Units::toInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(std::lround(value));
}
