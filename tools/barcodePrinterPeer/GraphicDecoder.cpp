/*
 * Expands compressed hexadecimal picture text into packed 1-bit rows and turns such rows into a
 * grey image. decodeCompressedHex() collects digits in a row buffer and packs each full row into
 * Graphic::bits; grey() reads those bits back through ink(), so they must hold rows * bytesPerRow
 * bytes.
 */
#include "tools/barcodePrinterPeer/GraphicDecoder.h"

namespace bpeer {

std::vector<uint8_t> Graphic::grey(uint32_t border) const {
    // The border is added on both sides: 2 bytes per row with a border of 4 give a width of 24.
    const uint32_t w = bytesPerRow * 8 + 2 * border, h = rows + 2 * border;
    std::vector<uint8_t> out(size_t(w) * h, 255);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < bytesPerRow * 8; ++x)
            if (ink(x, y)) out[size_t(y + border) * w + x + border] = 0;
    return out;
}

std::optional<Graphic> decodeCompressedHex(const std::string& text, uint32_t totalBytes, uint32_t bytesPerRow) {
    if (bytesPerRow == 0 || totalBytes % bytesPerRow != 0) return std::nullopt;
    Graphic g;
    g.bytesPerRow = bytesPerRow;
    g.rows = totalBytes / bytesPerRow;
    g.bits.reserve(totalBytes);
    const uint32_t digitsPerRow = bytesPerRow * 2;
    std::vector<uint8_t> row;       // digits of the row being read (0..15 each)
    std::vector<uint8_t> previous;  // digits of the last complete row
    uint32_t repeat = 0;
    // Needs exactly digitsPerRow digits in row. Two digits make a byte, so 10 and 5 become 0xA5.
    auto finishRow = [&]() -> bool {
        if (g.bits.size() + bytesPerRow > totalBytes) return false;
        for (uint32_t i = 0; i < bytesPerRow; ++i) g.bits.push_back(static_cast<uint8_t>(row[2 * i] << 4 | row[2 * i + 1]));
        previous = row;
        row.clear();
        return true;
    };
    for (char c : text) {
        if (c == '\r' || c == '\n') continue;
        if (c >= 'G' && c <= 'Y') {
            // Repeat letters add up until a digit comes: "hK" gives 40 + 5 = 45 copies.
            repeat += c - 'F';
        } else if (c >= 'g' && c <= 'y') {
            repeat += (c - 'f') * 20;
        } else if (c == 'z') {
            repeat += 400;
        } else if (c == ',' || c == '!') {
            if (repeat) return std::nullopt;
            // Digits that fill a row finish it at once, so a "," directly after them makes a whole
            // new row of zeros.
            row.resize(digitsPerRow, c == ',' ? 0 : 15);
            if (!finishRow()) return std::nullopt;
        } else if (c == ':') {
            if (repeat || !row.empty() || previous.empty()) return std::nullopt;
            row = previous;
            if (!finishRow()) return std::nullopt;
        } else {
            int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (v < 0) return std::nullopt;
            const uint32_t n = repeat ? repeat : 1;
            repeat = 0;
            if (row.size() + n > digitsPerRow) return std::nullopt;
            row.insert(row.end(), n, static_cast<uint8_t>(v));
            if (row.size() == digitsPerRow && !finishRow()) return std::nullopt;
        }
    }
    if (repeat || !row.empty() || g.bits.size() != totalBytes) return std::nullopt;
    return g;
}

}  // namespace bpeer
