#pragma once
#include <cstdint>

// The command language of a barcode printer.
enum PrinterLanguage : int32_t {
    LANGUAGE_FROM_CONFIG = 1,  // "CurLanguage" of "Config.ini"
    LANGUAGE_GvrZ = 2,
    LANGUAGE_GvrE = 3,
    LANGUAGE_GvrC = 4,
    LANGUAGE_GvrT = 5,
    LANGUAGE_GvrA = 6,
};
