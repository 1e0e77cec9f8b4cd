#pragma once
#include <string>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// A printed page as the printer put it on paper: a 1-bit image, rows from the top, each row of
// whole bytes, the first dot of a byte in its most significant bit, a set bit a black dot.
struct SimPage {
    int rows = 0;
    int bytesPerRow = 0;
    Bytes data;  // rows * bytesPerRow
    int copies = 1;   // copies the printer was asked to print of it (families that count copies)
    std::string epc;  // the EPC written with it (RFID label families), hex text

    bool dot(int x, int y) const;
    bool writePbm(const std::string& path) const;  // binary PBM (P4); the same bit layout
    bool writePng(const std::string& path) const;  // 1-bit grey PNG, black dots
    // Equal pictures (copies and EPC aside).
    bool operator==(const SimPage& o) const { return rows == o.rows && bytesPerRow == o.bytesPerRow && data == o.data; }
};

}  // namespace qvsim
