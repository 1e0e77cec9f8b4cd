/*
 * Creates, turns, scales, crops and merges grey pictures held as one row-by-row byte vector. A
 * result of a new size goes through the sized constructor, so checkSize runs before its pixels are
 * allocated. Turning by 0 or scaling to the same size returns a plain copy instead. Whitening and
 * darkening work in place and clip to the picture's edges.
 */
#include "GreyImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ImageError.h"

// The sides are tested before the product, so width * height is computed only for sides up to
// 20000 and cannot overflow. Both limits matter: 20000 x 20000 passes the side test but has
// 400,000,000 pixels against the 67,108,864 allowed. A side of 0 is accepted and gives an empty
// picture.
void GreyImage::checkSize(int64_t width, int64_t height) {
    if (width < 0 || height < 0) throw ImageError(ImageCode::BadArgument, "negative picture size");
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw ImageError(ImageCode::TooLarge, "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                                                  " pixels is beyond the size limit");
}

GreyImage::GreyImage(int width, int height, uint8_t fill) {
    checkSize(width, height);
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<size_t>(width) * height, fill);
}

GreyImage GreyImage::fromPixels(const uint8_t* pixels, int width, int height) {
    GreyImage image(width, height);
    // With a side of 0 there is nothing to copy, and pixels is not read.
    if (!image.m_pixels.empty()) std::memcpy(image.m_pixels.data(), pixels, image.m_pixels.size());
    return image;
}

// The remainder keeps the sign of degrees, so -90 is first lifted to 270. Adding 45 before the
// division rounds to the nearest quarter: 44 gives 0, 45 gives 90. The % 4 brings 315 and above,
// which round to a full turn, back to 0.
int GreyImage::quarterTurn(int degrees) {
    int d = degrees % 360;
    if (d < 0) d += 360;
    return ((d + 45) / 90 % 4) * 90;
}

GreyImage GreyImage::rotated(int degrees) const {
    const int turn = quarterTurn(degrees);
    if (turn == 0) return *this;
    const bool swap = turn != 180;
    // A quarter turn exchanges the sides. At 90 a picture 2 wide and 3 high becomes 3 wide and 2
    // high, and its top-left pixel lands at (2, 0), the top right.
    GreyImage out(swap ? m_height : m_width, swap ? m_width : m_height);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const uint8_t v = at(x, y);
            if (turn == 90) out.at(m_height - 1 - y, x) = v;
            else if (turn == 180) out.at(m_width - 1 - x, m_height - 1 - y) = v;
            else out.at(y, m_width - 1 - x) = v;
        }
    }
    return out;
}

GreyImage GreyImage::scaled(int width, int height) const {
    if (width == m_width && height == m_height) return *this;
    GreyImage out(width, height);
    if (empty()) return out;
    for (int y = 0; y < height; ++y) {
        // Rounds down, and y below height keeps sy below m_height. Going from 3 rows to 6 reads
        // rows 0, 0, 1, 1, 2, 2.
        const int sy = static_cast<int>(static_cast<int64_t>(y) * m_height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * m_width / width);
            out.at(x, y) = at(sx, sy);
        }
    }
    return out;
}

GreyImage GreyImage::cropped(int top, int right, int bottom, int left) const {
    top = std::max(top, 0);
    right = std::max(right, 0);
    bottom = std::max(bottom, 0);
    left = std::max(left, 0);
    // Computed in 64 bits so that huge bands cannot wrap round to a positive size.
    const int64_t w = static_cast<int64_t>(m_width) - left - right;
    const int64_t h = static_cast<int64_t>(m_height) - top - bottom;
    if (w <= 0 || h <= 0)
        throw ImageError(ImageCode::BadJobParameters, "crop of " + std::to_string(top) + "," + std::to_string(right) +
                                                          "," + std::to_string(bottom) + "," + std::to_string(left) +
                                                          " leaves nothing of a " + std::to_string(m_width) + " x " +
                                                          std::to_string(m_height) + " page");
    GreyImage out(static_cast<int>(w), static_cast<int>(h));
    for (int y = 0; y < out.m_height; ++y)
        std::memcpy(&out.at(0, y), m_pixels.data() + static_cast<size_t>(y + top) * m_width + left,
                    static_cast<size_t>(out.m_width));
    return out;
}

void GreyImage::whitenBands(int top, int right, int bottom, int left) {
    // Each band is clamped to the picture, so m_height - b cannot go below 0; bands that overlap
    // whiten everything.
    const int t = std::clamp(top, 0, m_height), b = std::clamp(bottom, 0, m_height);
    const int l = std::clamp(left, 0, m_width), r = std::clamp(right, 0, m_width);
    for (int y = 0; y < m_height; ++y) {
        const bool band = y < t || y >= m_height - b;
        for (int x = 0; x < m_width; ++x)
            if (band || x < l || x >= m_width - r) at(x, y) = 255;
    }
}

void GreyImage::darken(const GreyImage& source, int x, int y) {
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edge is summed in 64 bits because x may be near the top of int. With x = -3 drawing
    // starts at column 0, which takes source column 3; a source wholly outside leaves the loops
    // empty.
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + source.m_width, m_width);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + source.m_height, m_height);
    for (int64_t ty = y0; ty < y1; ++ty)
        for (int64_t tx = x0; tx < x1; ++tx) {
            uint8_t& d = at(static_cast<int>(tx), static_cast<int>(ty));
            d = std::min(d, source.at(static_cast<int>(tx - x), static_cast<int>(ty - y)));
        }
}
