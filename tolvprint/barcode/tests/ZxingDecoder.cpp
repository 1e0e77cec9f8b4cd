/*
 * Reads one symbol of a named format from a grey picture with ZXing, in any quarter turn, and
 * returns its raw bytes and error correction level.
 */
#define ZX_USE_UTF8
#include "Decoders.h"

#include <ZXing/ReadBarcode.h>

namespace tolv::barcode::test {

Decoded decodeZxing(const GreyImage& image, const std::string& format, bool addOns) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormatFromString(format));
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    hints.setTryDownscale(false);
    // Keeps the Codabar start and stop letters in the result, so A123456B comes back whole.
    hints.setReturnCodabarStartEnd(true);
    // Require rejects a symbol whose add-on is not found.
    if (addOns) hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    Decoded d;
    d.ok = result.isValid();
    if (!d.ok) return d;
    d.format = ZXing::ToString(result.format());
    const ZXing::ByteArray& bytes = result.bytes();
    d.bytes.assign(bytes.begin(), bytes.end());
    d.ecLevel = result.ecLevel();
    return d;
}

}  // namespace tolv::barcode::test
