#pragma once

#include "Pdf417Params.h"

namespace tolv::barcode {

// PDF417 encoder: segments and compacts the text, chooses error level and layout, adds error
// correction and paints the codeword matrix into a heap bitmap, one bitmap row per code row.
class Pdf417 {
public:
    static void pdf417Init(Pdf417Params* params);
    static void pdf417PaintCode(Pdf417Params* params);
    static void pdf417Free(Pdf417Params* params);

    // 58 x 16 when columns < 22, else 32 x 29.
    static void pdf417LimitRectangle(int* rows, int* columns);
    static void pdf417PaintMatrix(Pdf417Params* params);

private:
    static bool buildDataCodewords(Pdf417Params* params);
    static void chooseLayout(Pdf417Params* params, int total, int* rows, int* columns);
};

}  // namespace tolv::barcode
