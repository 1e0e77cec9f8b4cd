#pragma once
#include <string>
#include <vector>

#include "SymbolImage.h"

namespace tolv::barcode::test {

struct Decoded {
    bool ok = false;
    std::string format;  // decoder's own name of the symbology
    std::string bytes;   // raw content bytes
    std::string ecLevel;
};

// zxing-cpp, restricted to one format name ("Code128", "QRCode", "PDF417", "EAN13", ...).
Decoded decodeZxing(const GreyImage& image, const std::string& format, bool addOns = false);
// zbar, every symbology enabled; all symbols found.
std::vector<Decoded> decodeZbar(const GreyImage& image);

}  // namespace tolv::barcode::test
