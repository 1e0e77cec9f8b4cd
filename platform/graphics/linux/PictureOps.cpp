/*
 * Flattens a picture onto white while turning it by quarter turns, and converts one into an opaque
 * grey or black-and-white cairo-backed surface. Both are single passes over the pixels; the second
 * writes straight into the surface's rows, so its writes sit between flush and markDirty.
 */
#include "platform/graphics/PictureOps.h"

#include "platform/graphics/GraphicsError.h"

namespace platform::graphics {

Picture PictureOps::turnedOnWhite(const Picture& picture, int quarterTurns) {
    // The remainder of a negative number is negative in C++, so 4 is added and the remainder taken
    // again: -1 becomes 3.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const int w = picture.width;
    const int h = picture.height;
    Picture out;
    out.width = (turns & 1) ? h : w;
    out.height = (turns & 1) ? w : h;
    out.argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    if (turns == 0) {
        for (size_t i = 0; i < out.argb.size(); ++i) out.argb[i] = onWhite(picture.argb[i]);
        return out;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int nx = x, ny = y;
            switch (turns) {
            // One turn is clockwise: in a 3 x 2 picture the top-left pixel lands at (1, 0), the
            // top right of the 2 x 3 result. Three turns put it at (0, 2), the bottom left.
            case 1: nx = h - 1 - y; ny = x; break;
            case 2: nx = w - 1 - x; ny = h - 1 - y; break;
            case 3: nx = y; ny = w - 1 - x; break;
            default: break;
            }
            out.argb[static_cast<size_t>(ny) * out.width + nx] = onWhite(picture.at(x, y));
        }
    }
    return out;
}

namespace {

// One opaque grey pixel of the rule of greyThresholdedSurface.
inline uint32_t greyPixel(uint32_t argb, int threshold) {
    uint32_t g = greyOf(argb);
    // A threshold outside 1 to 255 keeps the grey levels. At 128, grey 127 turns black and 128
    // white.
    if (threshold >= 1 && threshold <= 255) g = g < static_cast<uint32_t>(threshold) ? 0 : 255;
    return 0xFF000000u | g << 16 | g << 8 | g;
}

}  // namespace

Surface PictureOps::greyThresholdedSurface(const Picture& picture, int threshold) {
    Surface s(Surface::Format::Argb32, picture.width, picture.height);
    if (picture.argb.size() != static_cast<size_t>(picture.width) * picture.height)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "picture pixels do not match its size");
    s.flush();
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(s.data() + static_cast<size_t>(y) * s.stride());
        const uint32_t* from = picture.argb.data() + static_cast<size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) row[x] = greyPixel(from[x], threshold);  // opaque: premultiplied too
    }
    s.markDirty();
    return s;
}

}  // namespace platform::graphics
