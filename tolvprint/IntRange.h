#pragma once
#include <cstdint>

namespace tolv {

// Arithmetic on caller coordinates and sizes, which may lie anywhere in the int range: results
// are held inside it instead of wrapping (or, for doubles, instead of an undefined cast).
class IntRange {
public:
    static int clamp(int64_t v) { return static_cast<int>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v)); }
    // Truncation toward zero.
    static int truncate(double v) {
        if (!(v == v)) return 0;  // NaN
        if (v >= 2147483647.0) return INT32_MAX;
        if (v <= -2147483648.0) return INT32_MIN;
        return static_cast<int>(v);
    }
    static int add(int a, int b) { return clamp(static_cast<int64_t>(a) + b); }
    static int sub(int a, int b) { return clamp(static_cast<int64_t>(a) - b); }
};

}  // namespace tolv
