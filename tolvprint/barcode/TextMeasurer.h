#pragma once

namespace tolv::barcode {

// Services of the engine's owner: the engine reserves room for human-readable text
// and measures it through these calls; the owner draws the characters itself.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Width in dots of `length` characters as the owner will draw them.
    virtual int measureTextWidth(const char* text, int length) = 0;
    // Height in dots of the text line; 0 means no text.
    virtual int measureTextHeight() = 0;
};

}  // namespace tolv::barcode
