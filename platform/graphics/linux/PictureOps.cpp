#include "platform/graphics/PictureOps.h"

namespace platform::graphics {

Picture PictureOps::turnedOnWhite(const Picture& picture, int quarterTurns) {
    const int turns = ((quarterTurns % 4) + 4) % 4;
    const int w = picture.width;
    const int h = picture.height;
    Picture out;
    out.width = (turns & 1) ? h : w;
    out.height = (turns & 1) ? w : h;
    out.argb.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int nx = x, ny = y;
            switch (turns) {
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

Picture PictureOps::greyThresholded(const Picture& picture, int threshold) {
    Picture out;
    out.width = picture.width;
    out.height = picture.height;
    out.argb.resize(picture.argb.size());
    const bool blackAndWhite = threshold >= 1 && threshold <= 255;
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        uint32_t g = greyOf(picture.argb[i]);
        if (blackAndWhite) g = g < static_cast<uint32_t>(threshold) ? 0 : 255;
        out.argb[i] = 0xFF000000u | g << 16 | g << 8 | g;
    }
    return out;
}

}  // namespace platform::graphics
