// 8-bit grey BMP files with a grey palette and top-down rows.
#include "platform/graphics/PictureEncoder.h"
#include "platform/graphics/linux/Readers.h"

namespace platform::graphics {

namespace {
void put32(std::vector<uint8_t>& out, uint32_t v) {
    // Shifting out the low byte first gives BMP's little-endian order on any host: 0x01020304 is
    // stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

std::vector<uint8_t> PictureEncoder::bmpGrey(const std::vector<uint8_t>& grey, int width, int height) {
    detail::checkPixels(grey.size(), width, height);
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives a stride of 8, so each row gets
    // 3 zero bytes after its pixels.
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) / 4 * 4;
    // File header, info header and 256 palette entries of 4 bytes come first, so the pixels start
    // at byte 1078.
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out;
    out.reserve(pixelOffset + size_t{stride} * height);
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + stride * static_cast<uint32_t>(height));
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(-height));  // top-down rows
    put16(out, 1);
    put16(out, 8);
    for (int i = 0; i < 6; ++i) put32(out, i == 4 ? 256 : 0);  // compression .. important colours
    // Entry i holds i as blue, green and red, so a grey value serves as its own palette index;
    // 0x80 gives 0x00808080.
    for (uint32_t i = 0; i < 256; ++i) put32(out, i | i << 8 | i << 16);
    for (int y = 0; y < height; ++y) {
        const auto row = grey.begin() + static_cast<ptrdiff_t>(y) * width;
        out.insert(out.end(), row, row + width);
        out.resize(out.size() + (stride - static_cast<uint32_t>(width)), 0);
    }
    return out;
}

}  // namespace platform::graphics
