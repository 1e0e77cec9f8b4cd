#pragma once
#include <cstdint>

namespace tolv::barcode {

// A QR module matrix held in place in an arena block: this header, then the packed rows
// (most significant bit = leftmost module, set = dark). With the fill flag set, every function
// pattern drawn writes ones, giving the function-module mask.
struct QRMatrix {
    uint16_t size;      // modules per side
    uint16_t rowBytes;  // (size + 7) / 8
    uint8_t fill;
    uint8_t reserved[3];

    static uint32_t bytesFor(int size) { return sizeof(QRMatrix) + static_cast<uint32_t>((size + 7) / 8) * size; }
    void init(int modules, bool fillFlag);
    uint8_t* rows() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* rows() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* row(int y) { return rows() + static_cast<uint32_t>(y) * rowBytes; }

    bool get(int x, int y) const { return (rows()[y * rowBytes + (x >> 3)] >> (7 - (x & 7))) & 1; }
    void set(int x, int y, bool dark) {
        uint8_t& b = rows()[y * rowBytes + (x >> 3)];
        uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
        b = dark ? static_cast<uint8_t>(b | m) : static_cast<uint8_t>(b & ~m);
    }
    // Writes a function module: its colour, or one when the fill flag is set.
    void draw(int x, int y, bool dark) { set(x, y, fill ? true : dark); }

    // Finder, separator, timing and alignment patterns, format areas (light), dark module and
    // version information.
    void qrDrawFunctionPatterns(int version);
    // Writes the 15-bit format word into both format areas; returns twice its number of ones.
    int qrWriteFormatInfo(uint16_t bits);
    // Turns the matrix clockwise by quarter turns, using scratch (same size) as work space.
    void qrRotateMatrix(int turns, QRMatrix* scratch);

private:
    void drawFinder(int cx, int cy);
    void drawAlignment(int cx, int cy);
};

}  // namespace tolv::barcode
