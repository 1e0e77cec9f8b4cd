/*
 * Expands packed one-bit rows into the grey picture the decoders scan, scaling each dot and adding
 * a white margin, and can write that picture out for viewing.
 */
#include "SymbolImage.h"

#include <fstream>

namespace tolv::barcode::test {

GreyImage GreyImage::fromBits(const uint8_t* bytes, int width, int height, int rowBytes, int quiet, int sx, int sy,
                              bool setIsBlack) {
    GreyImage img;
    img.width = width * sx + 2 * quiet;
    img.height = height * sy + 2 * quiet;
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The leftmost dot is the top bit of its byte: x = 10 reads byte 1 shifted right by 5.
            bool set = (bytes[static_cast<size_t>(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            // The picture starts white, so only black dots are painted; with setIsBlack false
            // those are the clear bits.
            if (set != setIsBlack) continue;
            for (int dy = 0; dy < sy; ++dy)
                for (int dx = 0; dx < sx; ++dx)
                    img.pixels[static_cast<size_t>(quiet + y * sy + dy) * img.width + quiet + x * sx + dx] = 0;
        }
    }
    return img;
}

void GreyImage::savePgm(const std::string& path) const {
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << width << " " << height << "\n255\n";
    f.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
}

}  // namespace tolv::barcode::test
