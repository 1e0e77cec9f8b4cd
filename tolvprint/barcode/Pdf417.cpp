/*
 * Produces a bitmap from a parameter block that serves as both input and output. Painting obtains
 * data codewords, by compaction or raw from the caller, picks an error level and a grid, fills the
 * grid with padding and correction and draws it row by row. The block must be initialised before
 * the first paint, because painting frees the bitmap pointer it finds. On failure the error field
 * is set and the bitmap is null.
 */
#include "Pdf417.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "BitCursor.h"
#include "Pdf417Compaction.h"
#include "Pdf417ErrorCorrection.h"
#include "Pdf417Segmenter.h"
#include "Pdf417Tables.h"

namespace tolv::barcode {

namespace {
// Gives the largest k whose 2 << k correction codewords fit in room, or -1 when room is below 2;
// room 31 gives 3, as 16 fits and 32 does not.
int highestLevel(int room) {
    for (int k = 8; k >= 0; --k)
        if ((2 << k) <= room) return k;
    return -1;
}
int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

// Drops the bitmap pointer without freeing it, so use this only on a block that owns no bitmap.
// Grid size and error level are not set here; the caller fills them in for the options that use
// them.
void Pdf417::pdf417Init(Pdf417Params* p) {
    p->options = 0;
    p->bitmap = nullptr;
    p->bitmapLength = 0;
    p->error = 0;
    p->textLength = -1;
    p->text = "";
    p->aspectRatio = 0.5f;
    p->rowHeight = 3.0f;
}

void Pdf417::pdf417Free(Pdf417Params* p) {
    std::free(p->bitmap);
    p->bitmap = nullptr;
}

// Both shapes hold exactly 928 cells, the size of the codewords array.
void Pdf417::pdf417LimitRectangle(int* rows, int* columns) {
    if (*columns < 22) {
        *rows = 58;
        *columns = 16;
    } else {
        *rows = 32;
        *columns = 29;
    }
}

bool Pdf417::buildDataCodewords(Pdf417Params* p) {
    const char* text = p->text ? p->text : "";
    int length = p->textLength < 0 ? static_cast<int>(std::strlen(text)) : p->textLength;
    if (length > 5420) {
        p->error = 1;
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    std::vector<Pdf417Segment> segments = Pdf417Segmenter::pdf417SplitSegments(bytes, length, p->options);
    int count = 1;  // entry 0 is the length descriptor
    if (!Pdf417Compaction::pdf417Assemble(bytes, segments, p->codewords, &count)) {
        p->error = 1;
        return false;
    }
    p->codewordCount = static_cast<uint16_t>(count);
    p->codewords[0] = static_cast<uint16_t>(count);
    return true;
}

void Pdf417::chooseLayout(Pdf417Params* p, int total, int* rowsOut, int* columnsOut) {
    int columns = clampInt(p->codeColumns, 1, 30);
    int rows = clampInt(p->codeRows, 3, 90);
    auto fixedColumns = [&]() {
        rows = (total - 1) / columns + 1;
        if (rows < 3) rows = 3;
        if (rows > 90) {
            rows = 90;
            columns = (total - 1) / 90 + 1;
        }
    };
    auto fixedRows = [&]() {
        columns = (total - 1) / rows + 1;
        if (columns > 30) {
            columns = 30;
            rows = (total - 1) / 30 + 1;
        }
    };
    uint32_t o = p->options;
    if (o & Pdf417Params::kFixedRectangle) {
        if (rows * columns > 928) pdf417LimitRectangle(&rows, &columns);
        if (rows * columns < total) {
            if (o & Pdf417Params::kFixedColumns) fixedColumns();
            else fixedRows();
        }
    } else if (o & Pdf417Params::kFixedColumns) {
        fixedColumns();
    } else if (o & Pdf417Params::kFixedRows) {
        fixedRows();
    } else {
        double aspect = p->aspectRatio;
        if (!(aspect >= 0.0001)) aspect = 0.0001;  // also catches NaN
        if (aspect > 10000) aspect = 10000;
        double b = 73 * aspect - 4;
        // Positive root c of 17 * aspect * c^2 + b * c = total * rowHeight, where height and width
        // (17c + 69) each count 4 extra modules. For total 100, aspect 0.5 and rowHeight 3, c is
        // about 4.33, giving 23 rows and then 5 columns.
        double c = (std::sqrt(68 * aspect * total * p->rowHeight + b * b) - b) / (34 * aspect);
        rows = clampInt(static_cast<int>(total / c), 3, 90);
        fixedRows();
    }
    // Rounding up can pass the limit: 925 codewords in 30 columns need 31 rows, or 930 cells, so
    // the grid becomes 32 x 29.
    if (rows * columns > 928) pdf417LimitRectangle(&rows, &columns);
    *rowsOut = rows;
    *columnsOut = columns;
}

void Pdf417::pdf417PaintCode(Pdf417Params* p) {
    p->error = 0;
    std::free(p->bitmap);
    p->bitmap = nullptr;
    p->bitmapLength = 0;
    if (p->options & Pdf417Params::kRawCodewords) {
        // At most 926 data codewords leave room for the 2 correction codewords of level 0.
        if (p->codewordCount < 1 || p->codewordCount > 926 || p->codewords[0] != p->codewordCount) {
            p->error = 2;
            return;
        }
        for (int i = 0; i < p->codewordCount; ++i) {
            if (p->codewords[i] > 928) {  // would index past the pattern tables
                p->error = 2;
                return;
            }
        }
    } else if (!buildDataCodewords(p)) {
        return;
    }
    int count = p->codewordCount;
    int highest = highestLevel(928 - count);
    int level;
    if (p->options & Pdf417Params::kUseErrorLevel) level = p->errorLevel;
    else level = count <= 40 ? 2 : count <= 160 ? 3 : count <= 320 ? 4 : 5;
    if (level < 0) level = 0;
    if (level > highest) level = highest;
    int total = count + (2 << level);
    int rows = 0;
    int columns = 0;
    chooseLayout(p, total, &rows, &columns);
    int cells = rows * columns;
    // The grid holds at least total cells, so the level stays or rises. With 84 data codewords in
    // 115 cells, 31 are spare: level 3 takes 16 and 15 become padding.
    level = highestLevel(cells - count);  // spare room goes to error correction
    int pad = cells - (2 << level) - count;
    for (int i = 0; i < pad; ++i) p->codewords[count++] = 900;
    // The descriptor counts itself, data and padding but not correction, and must be final before
    // the correction is computed over it.
    p->codewords[0] = static_cast<uint16_t>(count);
    Pdf417ErrorCorrection::pdf417ErrorCorrection(p->codewords, count, level);
    p->codewordCount = static_cast<uint16_t>(cells);
    p->errorLevel = static_cast<int8_t>(level);
    p->codeRows = static_cast<uint16_t>(rows);
    p->codeColumns = static_cast<uint16_t>(columns);
    pdf417PaintMatrix(p);
}

void Pdf417::pdf417PaintMatrix(Pdf417Params* p) {
    int rows = p->codeRows;
    int columns = p->codeColumns;
    int level = p->errorLevel;
    // Start, two row indicators and stop take 17 + 17 + 17 + 18 = 69 modules.
    p->bitColumns = static_cast<uint16_t>(17 * columns + 69);
    uint32_t rowBytes = p->rowBytes();
    p->bitmapLength = rowBytes * static_cast<uint32_t>(rows);
    p->bitmap = static_cast<uint8_t*>(std::calloc(p->bitmapLength, 1));
    if (p->bitmap == nullptr) {
        p->bitmapLength = 0;
        p->error = 2;
        return;
    }
    for (int r = 0; r < rows; ++r) {
        int cluster = r % 3;
        int x = 30 * (r / 3);
        int left;
        int right;
        // Row count, column count and error level are spread over three successive rows, in a
        // different order on each side. With 23 rows, 5 columns and level 3, row 4 has left 30 + 9
        // + 1 = 40 and right 30 + 7 = 37.
        if (cluster == 0) {
            left = x + (rows - 1) / 3;
            right = x + columns - 1;
        } else if (cluster == 1) {
            left = x + 3 * level + (rows - 1) % 3;
            right = x + (rows - 1) / 3;
        } else {
            left = x + columns - 1;
            right = x + 3 * level + (rows - 1) % 3;
        }
        const uint32_t* table = Pdf417Tables::kClusterPatterns[cluster];
        BitCursor c(p->bitmap + rowBytes * static_cast<uint32_t>(r), 0);
        c.writeBits(17, Pdf417Tables::kStart);
        c.writeBits(17, table[left]);
        for (int k = 0; k < columns; ++k) c.writeBits(17, table[p->codewords[r * columns + k]]);
        c.writeBits(17, table[right]);
        c.writeBits(18, Pdf417Tables::kStop);
    }
    if (p->options & Pdf417Params::kInvert)
        for (uint32_t i = 0; i < p->bitmapLength; ++i) p->bitmap[i] = static_cast<uint8_t>(~p->bitmap[i]);
}

}  // namespace tolv::barcode
