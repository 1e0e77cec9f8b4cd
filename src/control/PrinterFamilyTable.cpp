/*
 * Picks a printer family by name and turns a page in millimetres into crops and margins in printer
 * dots. PrinterFamilyTable::find walks a constant table in order and returns the matching row's
 * rendering with a pointer to its formula, which the caller can then run on the page geometry. The
 * formulas share one conversion that truncates and saturates, so extreme sizes still end as a
 * valid int32. Nothing here keeps state between calls.
 */
#include "src/control/PrinterFamilyTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using Geometry = PrinterFamilyTable::PageGeometry;
using Layout = PrinterFamilyTable::DotLayout;
using Rendering = PrinterFamilyTable::Rendering;

int32_t dots(double v) { return PrinterFamilyTable::dots(v); }
// Integer sums of the formulas, kept inside int32.
int32_t sum(int64_t a, int64_t b) {
    // The int64 parameters let the addition pass the int32 range before the clamp, so a crop
    // already saturated at 2147483647 plus 18 stays there instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
// The label width in millimetres beyond a printable width.
double beyond(const Geometry& g, double printable) { return g.width > printable ? g.width - printable : 0.0; }

std::array<int32_t, 4> marginsAt(const Geometry& g, double dotsPerMm) {
    return {dots(g.margin[0] * dotsPerMm), dots(g.margin[1] * dotsPerMm), dots(g.margin[2] * dotsPerMm),
            dots(g.margin[3] * dotsPerMm)};
}

Layout k6t(const Geometry& g) {
    // At 8 dots per millimetre an 80 mm label is 8 mm wider than the 72 mm limit, so the last crop
    // becomes 64 dots.
    return {{g.labelType2 ? 48 : 0, 0, 0, dots(beyond(g, 72) * 8)}, marginsAt(g, 8)};
}

Layout k40(const Geometry& g) {
    // Without a middle head the whole surplus goes to the last crop: a 50 mm label gives 2 * 8 =
    // 16 dots there. With one, each side gets 2 * 4 = 8.
    int32_t c1 = 0, c3 = dots(beyond(g, 48) * 8);
    // A head in the middle: the surplus width is cut from both sides.
    if (g.width > 48 && g.headPlacement == 2) c1 = c3 = dots((g.width - 48) * 4);
    return {{0, c1, g.labelType2 ? 8 : 0, c3}, marginsAt(g, 8)};
}

Layout r7(const Geometry& g) {
    // Half the surplus at 12 dots per millimetre, hence the factor 6. A 60 mm label gives c = 24
    // and side margins of at least 42 dots; the other two margins are at least 1.5 mm, or 18 dots.
    const int32_t c = dots(beyond(g, 56) * 6);
    const double side = sum(c, 18);
    return {{0, c, 0, c},
            {dots(std::max(g.margin[0], 1.5) * 12), dots(std::max(g.margin[1] * 12, side)),
             dots(std::max(g.margin[2], 1.5) * 12), dots(std::max(g.margin[3] * 12, side))}};
}

// Firmware before 3.0: fixed 18-dot top and bottom crops and a side crop that may be negative.
Layout r7Old(const Geometry& g) {
    // A 50 mm label gives c = -36 and side = -18, so any margin of zero or more wins the max
    // below. Margins 0 and 2 count in whole millimetres only: 2.7 mm becomes 24 dots.
    const int32_t c = dots((g.width - 56) * 6);
    const int32_t side = sum(c, 18);
    return {{18, c, 18, c},
            {std::max(dots(std::trunc(g.margin[0]) * 12), 18), std::max(side, dots(g.margin[1] * 12)),
             std::max(dots(std::trunc(g.margin[2]) * 12), 18), std::max(side, dots(g.margin[3] * 12))}};
}

Layout k52(const Geometry& g) {
    const int32_t c = dots(beyond(g, 72) * 6);
    return {{0, c, 0, c}, marginsAt(g, 12)};
}

Layout spoolerLabel(const Geometry& g) { return {{0, dots(beyond(g, 48) * 8), 0, 0}, marginsAt(g, 8)}; }

enum class Firmware { Any, AtLeast3, Below3 };
enum class Match { Prefix, Whole };

struct Row {
    const char* name;
    Match match;
    Firmware firmware;
    Rendering rendering;
    // Null in the Spooler row, which has no dot formula.
    Layout (*layout)(const Geometry&);
};

// Order matters: "R7T" before "R7"; "K52" also takes "K52U".
constexpr Row kRows[] = {
    {"K6T", Match::Prefix, Firmware::Any, Rendering::Raster, k6t},
    {"V9", Match::Prefix, Firmware::Any, Rendering::Raster, k6t},
    {"K40", Match::Prefix, Firmware::Any, Rendering::Raster, k40},
    {"K805", Match::Prefix, Firmware::Any, Rendering::Raster, k40},
    {"R7T", Match::Prefix, Firmware::Any, Rendering::Raster, r7},
    {"R7", Match::Prefix, Firmware::AtLeast3, Rendering::Raster, r7},
    {"R7", Match::Prefix, Firmware::Below3, Rendering::Raster, r7Old},
    {"K52", Match::Prefix, Firmware::Any, Rendering::Raster, k52},
    {"K52U", Match::Prefix, Firmware::Any, Rendering::Raster, k52},
    {"W615", Match::Prefix, Firmware::Any, Rendering::Raster, k52},
    {"W615U", Match::Prefix, Firmware::Any, Rendering::Raster, k52},
    {"K33 Label Printer", Match::Prefix, Firmware::Any, Rendering::Bitmap, spoolerLabel},
    {"K68 Label Printer", Match::Prefix, Firmware::Any, Rendering::Bitmap, spoolerLabel},
    {"Z9 Ododu Zidarur", Match::Prefix, Firmware::Any, Rendering::Bitmap, spoolerLabel},
    {"8M357", Match::Whole, Firmware::Any, Rendering::Spooler, nullptr},
};

}  // namespace

int32_t PrinterFamilyTable::dots(double value) {
    if (std::isnan(value)) return 0;
    // Range and NaN are tested before the cast because converting such a double to int32_t is
    // undefined in C++.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double PrinterFamilyTable::versionNumber(const std::string& text) {
    // The digits are measured first because strtod alone would also take signs, blanks and
    // exponents: "3.05e1" gives 3.05 here, not 30.5.
    size_t end = 0;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (end == 0) return 0.0;
    if (end < text.size() && text[end] == '.') {
        size_t frac = end + 1;
        while (frac < text.size() && std::isdigit(static_cast<unsigned char>(text[frac]))) ++frac;
        // A dot counts only with a digit after it, so "3." is cut to "3".
        if (frac > end + 1) end = frac;
    }
    return std::strtod(text.substr(0, end).c_str(), nullptr);
}

PrinterFamilyTable::Family PrinterFamilyTable::find(const std::string& printerName,
                                                    const std::function<double()>& firmwareVersion) {
    bool asked = false;
    double version = 0;
    for (const Row& row : kRows) {
        const bool named =
            row.match == Match::Whole ? printerName == row.name : printerName.rfind(row.name, 0) == 0;
        if (!named) continue;
        if (row.firmware != Firmware::Any) {
            if (!asked) {
                // An empty function counts as version 0 and so leads to the Below3 row.
                version = firmwareVersion ? firmwareVersion() : 0.0;
                asked = true;
            }
            // Both R7 rows match the same names and exactly one passes this test: 3.0 takes
            // AtLeast3, 2.9 takes Below3.
            if ((version >= 3.0) != (row.firmware == Firmware::AtLeast3)) continue;
        }
        return {row.rendering, row.layout};
    }
    return {};
}
