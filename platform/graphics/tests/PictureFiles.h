#pragma once
// Picture files written by the real encoders (libpng, libjpeg, libgif, libtiff) or field by
// field (BMP), so the layer's decoders are checked against files they did not make.
#include <cstdint>
#include <functional>
#include <vector>

// Straight 0xAARRGGBB pixels, rows top to bottom.
struct TestImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    static TestImage make(int width, int height, const std::function<uint32_t(int, int)>& colour);
    // Black top-left quarter on white: shows any turn or mirror.
    static TestImage quarter(int width, int height);
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
};

std::vector<uint8_t> pngFile(const TestImage& image);                   // RGBA
std::vector<uint8_t> jpegFile(const TestImage& image, int quality = 95);  // RGB
std::vector<uint8_t> bmp24File(const TestImage& image);                 // bottom-up rows
// Indexed files: the palette (0xFFRRGGBB) and one index per pixel.
std::vector<uint8_t> bmpPaletteFile(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& rows);
std::vector<uint8_t> gifFile(int width, int height, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& indices, int transparentIndex = -1);
std::vector<uint8_t> tiffFile(const TestImage& image);  // RGB, 8 bits a sample
