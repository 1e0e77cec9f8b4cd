#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tolv::barcode::test {

// An 8-bit grey image (0 black, 255 white), as the decoders read it.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // Packed 1-bit rows (set = black) scaled by sx, sy and surrounded by `quiet` white pixels.
    static GreyImage fromBits(const uint8_t* bytes, int width, int height, int rowBytes, int quiet, int sx = 1,
                              int sy = 1, bool setIsBlack = true);
    bool black(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] == 0; }
    // Writes a PGM file (for looking at a symbol while debugging).
    void savePgm(const std::string& path) const;
};

}  // namespace tolv::barcode::test
