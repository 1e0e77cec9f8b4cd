#pragma once
#include <json/json.h>

#include <string>

#include "ItemBox.h"

// "barcode" and "qrcode" items, encoded by the project's barcode engine (tolvprint/barcode) and
// painted module by module. The engine works in one static arena: every use here is serialised.
class CodeItem {
public:
    // Bars scaled to the widest whole module that fits the box, centred, with the engine's
    // human-readable text above or below. Throws ImageError (BadLabel) naming the item for an
    // unknown type or a value the engine does not encode as that symbology, or that does not fit.
    static void drawBarcode(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                            const std::string& where);
    // The symbol at the error-correction level "codeType", whole modules, centred in the box.
    static void drawQrCode(platform::graphics::Canvas& canvas, const Json::Value& item, const DrawScale& scale,
                           const std::string& where);
    // 0 when the engine encodes text as that symbology (or QR level), else -1.
    static int barcodeFormatCheck(int codeType, const std::string& text);
    static int qrcodeFormatCheck(int codeType, const std::string& text);
};
