/*
 * Renders a QR symbol into a packed bitmap and widens it to grey, then to colour, so that tests
 * can print or store it and decode it again.
 */
#include "SymbolPictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "QrCode.h"

namespace bsdktest {

namespace tb = tolv::barcode;
namespace tbt = tolv::barcode::test;

tbt::GreyImage qrPicture(const std::string& text) {
    tb::BarcodeSettings settings;
    settings.qrModuleSize = 4;
    tb::QRSymbol* s = tb::QRSymbol::create(&settings, 0, 0, 0, 1);
    EXPECT_EQ(tb::QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>(text.data()),
                                        static_cast<int>(text.size()), 0, 0, 0),
              0);
    s->originX = 0;
    s->originY = 0;
    // Width and height are read only after encoding, and the zeroed buffer is sized from them,
    // stride bytes to a row.
    const uint16_t stride = tb::BitCanvas::strideFor(s->width);
    std::vector<uint8_t> bits(size_t(stride) * s->height, 0);
    tb::BitCanvas canvas(bits.data(), s->width, s->height, stride);
    tb::QrCode::renderQRCode(s, &canvas);
    return tbt::GreyImage::fromBits(bits.data(), s->width, s->height, stride, 16);
}

TestImage asTestImage(const tbt::GreyImage& g) {
    return TestImage::make(g.width, g.height, [&](int x, int y) {
        const uint32_t v = g.pixels[size_t(y) * g.width + x];
        // Repeats the grey value in all three colour bytes under full alpha: 0x80 becomes
        // 0xFF808080.
        return 0xFF000000u | v << 16 | v << 8 | v;
    });
}

}  // namespace bsdktest
