#pragma once
#include <cstddef>
#include <cstdint>

#include "BitCursor.h"

namespace tolv::barcode {

// Which part of a run of units (each `scale` dots, starting at x) falls inside the canvas columns.
struct ClipSpan {
    bool visible = false;
    int lead = 0;             // partial dots of unit firstUnit - 1 before the first whole unit
    uint32_t firstUnit = 0;   // first whole unit
    uint32_t wholeUnits = 0;  // number of whole units
    int trail = 0;            // partial dots of the unit after the whole ones
    uint32_t bitOffset = 0;   // bit position in the row of the first visible dot
};

// The caller-owned target of rendering: packed 1-bit rows, most significant bit = leftmost dot, set = black.
class BitCanvas {
public:
    BitCursor cursor;          // pointer to the row bytes (position is scratch)
    int16_t rowBitOffset = 0;  // bit position inside every row where column 0 lies
    int16_t firstRow = 0;      // symbol row that maps to canvas row 0
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t rowBytes = 0;

    BitCanvas() = default;
    BitCanvas(uint8_t* bytes, uint16_t w, uint16_t h, uint16_t stride)
        : cursor(bytes, 0), width(w), height(h), rowBytes(stride) {}

    // Bytes per row as the drawing library lays canvases out: whole bytes rounded up to 4.
    static uint16_t strideFor(int width) { return static_cast<uint16_t>((((width + 7) / 8) + 3) & ~3); }

    ClipSpan clipRowSpan(int x, uint32_t units, int scale) const;
    // Writes bits [from, from + n) of s, each `scale` dots, at column x of symbol row y (clipped).
    void paintBits(int y, int x, const BitString& s, uint32_t from, uint32_t n, int scale);
    // Sets (or clears) n dots at column x of symbol row y (clipped).
    void paintRun(int y, int x, int n, bool set);
    bool dot(int x, int y) const;

private:
    bool rowInside(int y) const { return y >= firstRow && y < firstRow + height; }
    uint8_t* rowStart(int y) const { return cursor.bytes + static_cast<size_t>(y - firstRow) * rowBytes; }
};

}  // namespace tolv::barcode
