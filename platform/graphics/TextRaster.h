#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::graphics {

// A font as the Windows logical-font record describes it. height: above 0 the character cell
// (ascent + descent), below 0 the em size, 0 a 16-dot cell; width: the average character width
// in dots, 0 the face's own (other values stretch or squeeze the text horizontally).
struct CellFont {
    std::string face;  // unknown faces fall back to the sans-serif face
    int height = 0;
    int width = 0;
    bool bold = false;  // weight 700 rather than 400
    bool italic = false;
    bool underline = false;
};

// What the Windows text-extent call reports: the advance of the whole text and the cell height.
struct TextExtent {
    int cx = 0;
    int cy = 0;
};

// A 1-bit picture: rows top first of bytesPerRow = ((width + 31) / 32) x 4 bytes, the leftmost
// dot in the most significant bit, a 1 bit for ink, spare bits 0.
struct MonoBitmap {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> bits;
};

// Text drawn the way a Windows program draws it into a monochrome bitmap for a label printer:
// single-bit glyphs (no antialiasing), the cell and width rules above, turned as an escapement
// turns it. Text is UTF-8 (invalid sequences become U+FFFD). Thread-safe (the text lock of the
// layer). Throws GraphicsError when the font system fails.
class TextRaster {
public:
    static TextExtent measure(const std::string& utf8, const CellFont& font);
    // The text drawn upright from the top-left corner into (cx - 1) x cy dots, then turned
    // counter-clockwise by quarterTurns x 90 degrees (1 and 3 swap width and height). Empty for
    // an empty text.
    static MonoBitmap draw(const std::string& utf8, const CellFont& font, int quarterTurns);
};

}  // namespace platform::graphics
