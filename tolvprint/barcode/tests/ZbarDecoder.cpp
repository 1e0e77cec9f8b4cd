/*
 * Scans a grey picture with zbar and returns each symbol found with its type name and raw bytes.
 * An empty list means that nothing was read or the scan failed.
 */
#include "Decoders.h"

#include <zbar.h>

namespace tolv::barcode::test {

std::vector<Decoded> decodeZbar(const GreyImage& image) {
    std::vector<Decoded> out;
    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    // ZBAR_NONE addresses all symbologies at once; the minimum lengths after it are set per type
    // so that short data is still reported.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_I25, zbar::ZBAR_CFG_MIN_LEN, 2);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODABAR, zbar::ZBAR_CFG_MIN_LEN, 1);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODE39, zbar::ZBAR_CFG_MIN_LEN, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODE93, zbar::ZBAR_CFG_MIN_LEN, 0);
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_CODE128, zbar::ZBAR_CFG_MIN_LEN, 0);
    zbar::zbar_image_t* img = zbar::zbar_image_create();
    // Y800 is one grey byte per pixel with no row padding, the layout of GreyImage.
    zbar::zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(img, static_cast<unsigned>(image.width), static_cast<unsigned>(image.height));
    // With no cleanup handler zbar does not free the pixels; they stay with the caller's image.
    zbar::zbar_image_set_data(img, image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar::zbar_scan_image(scanner, img) > 0) {
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(img); s; s = zbar::zbar_symbol_next(s)) {
            Decoded d;
            d.ok = true;
            d.format = zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s));
            d.bytes.assign(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
            out.push_back(d);
        }
    }
    // The symbols belong to the image, so their data had to be copied out before this.
    zbar::zbar_image_destroy(img);
    zbar::zbar_image_scanner_destroy(scanner);
    return out;
}

}  // namespace tolv::barcode::test
