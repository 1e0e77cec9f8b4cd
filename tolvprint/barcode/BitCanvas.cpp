/*
 * Paints clipped runs of dots into packed canvas rows. clipRowSpan reduces a run to a partial
 * leading unit, whole units and a partial trailing unit; the painters then write these in that
 * order through one advancing cursor.
 */
#include "BitCanvas.h"

#include <cstddef>

namespace tolv::barcode {

ClipSpan BitCanvas::clipRowSpan(int x, uint32_t units, int scale) const {
    ClipSpan span;
    if (scale <= 0 || units == 0) return span;
    // 64-bit arithmetic keeps large unit counts times scale from overflowing.
    long long total = static_cast<long long>(units) * scale;
    if (x >= width || x + total <= 0) return span;
    // d0 and d1 bound the visible dots, counted from the run's start. For x -4, 5 units, scale 3
    // and a wide canvas they are 4 and 15, giving lead 2, firstUnit 2 and 3 whole units.
    long long d0 = x < 0 ? -static_cast<long long>(x) : 0;
    long long d1 = (x + total > width ? width - x : total);
    span.visible = true;
    span.bitOffset = static_cast<uint32_t>(rowBitOffset + (x < 0 ? 0 : x));
    long long first = (d0 + scale - 1) / scale;
    // For x -4, one unit of scale 10 and width 3, dots 4 to 6 are visible: lead is 3 and firstUnit
    // 1, so the painter reads unit 0.
    if (first * scale >= d1) {  // everything inside one partial unit
        span.lead = static_cast<int>(d1 - d0);
        span.firstUnit = static_cast<uint32_t>(d0 / scale + 1);
        return span;
    }
    long long last = d1 / scale;
    span.lead = static_cast<int>(first * scale - d0);
    span.firstUnit = static_cast<uint32_t>(first);
    span.wholeUnits = static_cast<uint32_t>(last - first);
    span.trail = static_cast<int>(d1 - last * scale);
    return span;
}

void BitCanvas::paintBits(int y, int x, const BitString& s, uint32_t from, uint32_t n, int scale) {
    if (!rowInside(y)) return;
    ClipSpan span = clipRowSpan(x, n, scale);
    if (!span.visible) return;
    BitCursor c(rowStart(y), span.bitOffset);
    if (span.lead > 0) {
        bool on = s.bit(from + span.firstUnit - 1);
        if (on) c.setBitRun(static_cast<uint32_t>(span.lead));
        else c.clearBitRun(static_cast<uint32_t>(span.lead));
    }
    c.copyBitRange(s, from + span.firstUnit, span.wholeUnits, scale);
    // The cursor already stands after the whole units, so the trailing dots need no position of
    // their own.
    if (span.trail > 0) {
        bool on = s.bit(from + span.firstUnit + span.wholeUnits);
        if (on) c.setBitRun(static_cast<uint32_t>(span.trail));
        else c.clearBitRun(static_cast<uint32_t>(span.trail));
    }
}

void BitCanvas::paintRun(int y, int x, int n, bool set) {
    if (!rowInside(y) || n <= 0) return;
    ClipSpan span = clipRowSpan(x, static_cast<uint32_t>(n), 1);
    if (!span.visible) return;
    uint32_t dots = static_cast<uint32_t>(span.lead) + span.wholeUnits + static_cast<uint32_t>(span.trail);
    BitCursor c(rowStart(y), span.bitOffset);
    if (set) c.setBitRun(dots);
    else c.clearBitRun(dots);
}

bool BitCanvas::dot(int x, int y) const {
    if (x < 0 || x >= width || !rowInside(y)) return false;
    uint32_t bit = static_cast<uint32_t>(rowBitOffset + x);
    return (rowStart(y)[bit >> 3] >> (7 - (bit & 7))) & 1;
}

}  // namespace tolv::barcode
