#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A grey picture: one byte per pixel, rows top to bottom, 255 white. Every constructor checks
// the size limits, so no picture or page can make the library allocate without bound.
class GreyImage {
public:
    static constexpr int kMaxSide = 20000;
    static constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

    GreyImage() = default;
    // Throws ImageError (TooLarge) beyond the limits, (BadArgument) for a negative size.
    GreyImage(int width, int height, uint8_t fill = 255);
    // Copies width x height bytes from pixels.
    static GreyImage fromPixels(const uint8_t* pixels, int width, int height);
    static void checkSize(int64_t width, int64_t height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    uint8_t at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    uint8_t& at(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

    // Turned clockwise by a multiple of 90 degrees (other angles snap to the nearest one).
    GreyImage rotated(int degrees) const;
    // Nearest-neighbour scaling to the given size.
    GreyImage scaled(int width, int height) const;
    // Without the given bands (pixels; negative counts as 0). Throws when nothing would remain.
    GreyImage cropped(int top, int right, int bottom, int left) const;
    // Paints the given bands white (pixels; negative counts as 0, bands beyond the picture clip).
    void whitenBands(int top, int right, int bottom, int left);
    // Draws source with its top-left corner at (x, y), keeping the darker pixel (so later items
    // never erase earlier ones); parts outside this picture are clipped.
    void darken(const GreyImage& source, int x, int y);

    // Nearest multiple of 90 in 0..270.
    static int quarterTurn(int degrees);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
