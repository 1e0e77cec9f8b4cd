#include "QrCode.h"

#include <vector>

#include "QrBitStream.h"
#include "QrCodewords.h"
#include "QrMask.h"
#include "QrTables.h"

namespace tolv::barcode {

namespace {

// The placement order: two-module columns from the right, upward first, skipping the vertical
// timing column and every module set in the function mask. Each free module goes to `place` in
// turn; the walk keeps its place in its loops (a resumable step per module costs placement a
// fifth more on large symbols), and both are inlined early so the loops compile as if written
// out in the placement.
template <typename Place>
[[gnu::always_inline]]
inline void qrNextModule(const QRMatrix* m, Place&& place) {
    const int n = m->size;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6) right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vert = 0; vert < n; ++vert) {
            const int y = upward ? n - 1 - vert : vert;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (m->get(x, y)) continue;  // function module
                place(x, y);
            }
        }
    }
}

}  // namespace

bool QrCode::qrPlaceCodewords(QRMatrix* m, const uint8_t* codewords, int count) {
    const int totalBits = count * 8;
    int placed = 0;
    qrNextModule(m, [m, codewords, totalBits, &placed](int x, int y) __attribute__((always_inline)) {
        if (placed < totalBits) {
            if ((codewords[placed >> 3] >> (7 - (placed & 7))) & 1) m->set(x, y, true);
            ++placed;
        }
    });
    return placed == totalBits;
}

int QrCode::encodeQRCode(QRSymbol* symbol, const uint8_t* data, int length, int quarterTurns, int, int) {
    static const uint8_t kEmpty = 0;
    if (data == nullptr || length <= 0) {
        data = &kEmpty;
        length = 0;
    }
    const BarcodeSettings* settings = symbol->settings;
    int mode = QrBitStream::qrDetectMode(data, length);
    if (symbol->mode > mode) mode = symbol->mode > 2 ? 2 : symbol->mode;
    int limit = symbol->width;
    int level = symbol->eccLevel > 3 ? 3 : symbol->eccLevel;
    int version = QrBitStream::qrChooseVersion(limit, length, symbol->version, mode, &level);
    symbol->eccLevel = static_cast<uint8_t>(level);
    symbol->mode = static_cast<uint8_t>(mode);
    if (version < 1 || version > 40) return 2;
    int n = QrTables::width(version);
    if (limit > 0 && limit < n) return 3;
    symbol->version = static_cast<uint8_t>(version);

    uint32_t matrixBytes = QRMatrix::bytesFor(n);
    if (!BarcodePool::poolRealloc(symbol, sizeof(QRSymbol) + matrixBytes)) return 4;
    QRMatrix* matrix = symbol->matrix();
    matrix->init(n, true);
    matrix->qrDrawFunctionPatterns(version);

    void* words = nullptr;
    const uint8_t* sequence = QrCodewords::qrBuildCodewords(data, length, mode, version, level, words);
    if (sequence == nullptr || !qrPlaceCodewords(matrix, sequence, QrTables::totalCodewords(version))) return 4;
    BarcodePool::poolFree(words);

    matrix->fill = 0;
    matrix->qrDrawFunctionPatterns(version);
    auto* functions = static_cast<QRMatrix*>(BarcodePool::poolAlloc(matrixBytes + 4, 0));
    if (functions == nullptr) return 4;
    functions = reinterpret_cast<QRMatrix*>(reinterpret_cast<uint8_t*>(functions) + 4);
    functions->init(n, true);
    functions->qrDrawFunctionPatterns(version);
    QrMask::qrSelectMask(matrix, functions, settings->qrMask, level);
    matrix->qrRotateMatrix((quarterTurns + settings->pageOrientation) & 3, functions);
    BarcodePool::poolFree(reinterpret_cast<uint8_t*>(functions) - 4);

    if (limit > 0) {
        symbol->moduleSize = static_cast<uint8_t>(limit / n > 255 ? 255 : limit / n);
        int extra = (limit - symbol->moduleSize * n) / 2;
        symbol->originX = static_cast<int16_t>(symbol->originX + extra);
        symbol->originY = static_cast<int16_t>(symbol->originY + extra);
    } else {
        int module = settings->qrModuleSize;
        symbol->moduleSize = static_cast<uint8_t>(module > 0 ? (module > 255 ? 255 : module) : 1);
    }
    symbol->width = static_cast<uint16_t>(symbol->moduleSize * n);
    symbol->height = symbol->width;
    symbol->header.tag = QRSymbol::kKind;
    return 0;
}

int QrCode::renderQRCode(QRSymbol* symbol, BitCanvas* canvas) {
    QRMatrix* m = symbol->matrix();
    int n = m->size;
    int module = symbol->moduleSize;
    int ox = symbol->originX;
    int oy = symbol->originY;
    if (module < 1 || ox >= canvas->width || ox + module * n <= 0) return 6;
    int start = oy > canvas->firstRow ? oy : canvas->firstRow;
    // Every dot row of a module row is the same: widen the modules to dots once per module row,
    // then copy the dots into each of its canvas rows.
    const uint32_t dots = static_cast<uint32_t>(n) * static_cast<uint32_t>(module);
    thread_local std::vector<uint8_t> wide;
    wide.assign((dots + 7) / 8, 0);
    BitString wideRow{dots, wide.data()};
    int widened = -1;
    for (int y = start; y < canvas->firstRow + canvas->height; ++y) {
        int moduleRow = (y - oy) / module;
        if (moduleRow >= n) break;
        if (moduleRow != widened) {
            BitCursor cursor(wide.data(), 0);
            cursor.copyBitsScaled(BitString{static_cast<uint32_t>(n), m->row(moduleRow)}, 0, module);
            widened = moduleRow;
        }
        canvas->paintBits(y, ox, wideRow, 0, dots, 1);
    }
    return 0;
}

}  // namespace tolv::barcode
