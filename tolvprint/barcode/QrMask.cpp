#include "QrMask.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "QrTables.h"

namespace tolv::barcode {

namespace {

template <int M>
inline bool maskAt(int x, int y) {
    if constexpr (M == 0) return (x + y) % 2 == 0;
    else if constexpr (M == 1) return y % 2 == 0;
    else if constexpr (M == 2) return x % 3 == 0;
    else if constexpr (M == 3) return (x + y) % 3 == 0;
    else if constexpr (M == 4) return (y / 2 + x / 3) % 2 == 0;
    else if constexpr (M == 5) return x * y % 2 + x * y % 3 == 0;
    else if constexpr (M == 6) return (x * y % 2 + x * y % 3) % 2 == 0;
    else return ((x + y) % 2 + x * y % 3) % 2 == 0;
}

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Every mask repeats after 12 rows and 12 columns (it depends on x and y modulo 2, 3 and 4).
constexpr int kPeriod = 12;

// The eight masks for one symbol size, as bytes (0 or 1), laid out along the rows of the matrix
// and along its columns (for the transposed copy). Kept per thread for the last size used.
struct MaskRows {
    int n = 0;
    std::vector<uint8_t> rows;  // 8 * kPeriod * n: rows[m][y % 12][x] is mask m at (x, y)
    std::vector<uint8_t> cols;  // 8 * kPeriod * n: cols[m][x % 12][y] is mask m at (x, y)
    const uint8_t* row(int mask, int y) const { return rows.data() + (static_cast<std::size_t>(mask) * kPeriod + y % kPeriod) * n; }
    const uint8_t* col(int mask, int x) const { return cols.data() + (static_cast<std::size_t>(mask) * kPeriod + x % kPeriod) * n; }
};

template <int M>
void fillMaskRows(MaskRows& t) {
    for (int p = 0; p < kPeriod; ++p) {
        uint8_t* r = t.rows.data() + (static_cast<std::size_t>(M) * kPeriod + p) * t.n;
        uint8_t* c = t.cols.data() + (static_cast<std::size_t>(M) * kPeriod + p) * t.n;
        for (int i = 0; i < t.n; ++i) {
            r[i] = static_cast<uint8_t>(maskAt<M>(i, p));
            c[i] = static_cast<uint8_t>(maskAt<M>(p, i));
        }
    }
}

const MaskRows& maskRowsFor(int n) {
    thread_local MaskRows t;
    if (t.n != n) {
        t.n = n;
        t.rows.assign(static_cast<std::size_t>(8) * kPeriod * n, 0);
        t.cols.assign(t.rows.size(), 0);
        fillMaskRows<0>(t);
        fillMaskRows<1>(t);
        fillMaskRows<2>(t);
        fillMaskRows<3>(t);
        fillMaskRows<4>(t);
        fillMaskRows<5>(t);
        fillMaskRows<6>(t);
        fillMaskRows<7>(t);
    }
    return t;
}

// out = base with the mask XORed into the free (non-function) modules, line by line; used for
// the rows (with the row table) and for the columns (transposed inputs, column table).
void maskLines(const uint8_t* base, const uint8_t* free, uint8_t* out, int n, const MaskRows& t, int mask, bool columns) {
    for (int line = 0; line < n; ++line) {
        const std::size_t at = static_cast<std::size_t>(line) * n;
        const uint8_t* m = columns ? t.col(mask, line) : t.row(mask, line);
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const uint64_t v = load8(base + at + i) ^ (load8(free + at + i) & load8(m + i));
            std::memcpy(out + at + i, &v, sizeof v);
        }
        for (; i < n; ++i) out[at + i] = static_cast<uint8_t>(base[at + i] ^ (free[at + i] & m[i]));
    }
}

// The modules of both format areas and the bit of the format word each holds (-1: always dark),
// in the order QRMatrix::qrWriteFormatInfo writes them.
struct FormatCell {
    int16_t x, y;
    int8_t bit;
};

int formatCells(int n, FormatCell* out) {
    int k = 0;
    auto add = [&](int x, int y, int bit) { out[k++] = FormatCell{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int8_t>(bit)}; };
    for (int i = 0; i <= 5; ++i) add(8, i, i);
    add(8, 7, 6);
    add(8, 8, 7);
    add(7, 8, 8);
    for (int i = 9; i < 15; ++i) add(14 - i, 8, i);
    for (int i = 0; i < 8; ++i) add(n - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i) add(8, n - 15 + i, i);
    add(8, n - 8, -1);
    return k;
}

void unpack(const QRMatrix* m, uint8_t* out) {
    const int n = m->size;
    for (int y = 0; y < n; ++y) {
        const uint8_t* row = m->rows() + static_cast<uint32_t>(y) * m->rowBytes;
        uint8_t* line = out + y * n;
        for (int x = 0; x < n; ++x) line[x] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

constexpr uint64_t kLowBits = 0x0101010101010101ull;
// Bytes read past the end of the last line by the eight-at-a-time loops.
constexpr std::size_t kReadPad = 8;

static_assert(std::endian::native == std::endian::little, "module bytes are read eight to a word, first in the low byte");

// The number of bytes that are 1 in a word whose bytes are each 0 or 1: one multiply adds them
// all into the top byte (at most 8, so nothing carries).
inline int countOnes(uint64_t v) { return static_cast<int>((v * kLowBits) >> 56); }

}  // namespace

bool QrMask::maskBit(int mask, int x, int y) {
    switch (mask) {
    case 0: return maskAt<0>(x, y);
    case 1: return maskAt<1>(x, y);
    case 2: return maskAt<2>(x, y);
    case 3: return maskAt<3>(x, y);
    case 4: return maskAt<4>(x, y);
    case 5: return maskAt<5>(x, y);
    case 6: return maskAt<6>(x, y);
    default: return maskAt<7>(x, y);
    }
}

void QrMask::applyMask(QRMatrix* matrix, const QRMatrix* functions, int mask) {
    const int n = matrix->size;
    for (int y = 0; y < n; ++y) {
        uint8_t* row = matrix->row(y);
        const uint8_t* fixed = functions->rows() + static_cast<uint32_t>(y) * functions->rowBytes;
        for (int byte = 0; byte * 8 < n; ++byte) {
            uint8_t bits = 0;
            for (int b = 0; b < 8 && byte * 8 + b < n; ++b)
                if (maskBit(mask, byte * 8 + b, y)) bits = static_cast<uint8_t>(bits | (0x80 >> b));
            row[byte] ^= static_cast<uint8_t>(bits & ~fixed[byte]);
        }
    }
}

int QrMask::scoreFinderLike(const uint16_t* runs, int count) {
    // runs alternate light and dark, starting with a light run that may be empty.
    int score = 0;
    for (int c = 3; c + 2 < count; c += 2) {
        int len = runs[c];
        if (len % 3 != 0) continue;
        int k = len / 3;
        if (runs[c - 2] != k || runs[c - 1] != k || runs[c + 1] != k || runs[c + 2] != k) continue;
        bool lightBefore = c == 3 || runs[c - 3] >= 4 * k;
        bool atEnd = c + 2 >= count - 2;
        bool lightAfter = c + 3 < count && runs[c + 3] >= 4 * k;
        if (lightBefore || atEnd || lightAfter) score += 40;
    }
    return score;
}

int QrMask::scoreLine(const uint8_t* line, int n) {
    uint16_t runs[177 + 9];
    int count = 0;
    int start = 0;
    int longRuns = 0;  // runs of 5 or more score their length less 2
    // A run ends where a module differs from the one before it (before the line: light, so a
    // dark first module leaves an empty light run first). Eight modules are compared at a time;
    // the line may be followed by at least kReadPad readable bytes.
    uint64_t before = 0;
    for (int i = 0; i < n; i += 8) {
        const uint64_t w = load8(line + i);
        uint64_t change = (w ^ ((w << 8) | before)) & kLowBits;
        if (n - i < 8) change &= (uint64_t{1} << (8 * (n - i))) - 1;
        while (change != 0) {
            const int at = i + (std::countr_zero(change) >> 3);
            const int length = at - start;
            longRuns += length >= 5 ? length - 2 : 0;
            runs[count++] = static_cast<uint16_t>(length);
            start = at;
            change &= change - 1;
        }
        before = w >> 56;
    }
    const int last = n - start;
    longRuns += last >= 5 ? last - 2 : 0;
    runs[count++] = static_cast<uint16_t>(last);
    return longRuns + scoreFinderLike(runs, count);
}

int QrMask::scoreModules(const uint8_t* modules, const uint8_t* transposed, int n) {
    int score = 0;
    for (int line = 0; line < n; ++line) score += scoreLine(modules + line * n, n);
    for (int line = 0; line < n; ++line) score += scoreLine(transposed + line * n, n);
    // 2x2 blocks of one colour, eight top-left corners at a time (modules are 0 or 1).
    int blocks = 0;
    for (int y = 0; y + 1 < n; ++y) {
        const uint8_t* a = modules + y * n;
        const uint8_t* b = a + n;
        int x = 0;
        for (; x + 9 <= n; x += 8) {
            const uint64_t a0 = load8(a + x);
            const uint64_t differ = (a0 ^ load8(a + x + 1)) | (a0 ^ load8(b + x)) | (a0 ^ load8(b + x + 1));
            blocks += countOnes(~differ & kLowBits);
        }
        for (; x + 1 < n; ++x) blocks += ((a[x] ^ a[x + 1]) | (a[x] ^ b[x]) | (a[x] ^ b[x + 1])) == 0;
    }
    return score + 3 * blocks;
}

int QrMask::qrScorePenalty(const QRMatrix* m) {
    const int n = m->size;
    const std::size_t area = static_cast<std::size_t>(n) * n;
    std::vector<uint8_t> modules(area + kReadPad), transposed(area + kReadPad);
    unpack(m, modules.data());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) transposed[x * n + y] = modules[y * n + x];
    return scoreModules(modules.data(), transposed.data(), n);
}

int QrMask::qrSelectMask(QRMatrix* matrix, const QRMatrix* functions, int request, int level) {
    if (request >= 0 && request <= 7) {
        applyMask(matrix, functions, request);
        matrix->qrWriteFormatInfo(QrTables::formatBits(level, request));
        return request;
    }
    const int n = matrix->size;
    const int area = n * n;
    // Kept per thread between symbols: the unmasked modules and the free ones, each also turned
    // about the diagonal, and the work copies.
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < static_cast<std::size_t>(6 * area) + kReadPad) scratch.resize(static_cast<std::size_t>(6 * area) + kReadPad);
    uint8_t* base = scratch.data();
    uint8_t* free = base + area;
    uint8_t* baseT = free + area;
    uint8_t* freeT = baseT + area;
    uint8_t* work = freeT + area;
    uint8_t* transposed = work + area;
    unpack(matrix, base);
    unpack(functions, free);
    for (int i = 0; i < area; ++i) free[i] ^= 1;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            baseT[x * n + y] = base[y * n + x];
            freeT[x * n + y] = free[y * n + x];
        }
    const MaskRows& masks = maskRowsFor(n);
    FormatCell cells[32];
    const int cellCount = formatCells(n, cells);

    int best = 0;
    int bestScore = 0x7FFFFFFF;
    for (int mask = 0; mask < 8; ++mask) {
        maskLines(base, free, work, n, masks, mask, false);
        maskLines(baseT, freeT, transposed, n, masks, mask, true);
        const uint16_t format = QrTables::formatBits(level, mask);
        for (int c = 0; c < cellCount; ++c) {
            const uint8_t v = cells[c].bit < 0 ? 1 : static_cast<uint8_t>((format >> cells[c].bit) & 1);
            work[cells[c].y * n + cells[c].x] = v;
            transposed[cells[c].x * n + cells[c].y] = v;
        }
        int dark = 0;
        int i = 0;
        for (; i + 8 <= area; i += 8) dark += countOnes(load8(work + i));
        for (; i < area; ++i) dark += work[i];
        int percent = ((dark * 200 + area) / area) / 2;
        int deviation = percent > 50 ? percent - 50 : 50 - percent;
        int score = scoreModules(work, transposed, n) + 10 * (deviation / 5);
        if (score < bestScore) {
            bestScore = score;
            best = mask;
        }
    }
    applyMask(matrix, functions, best);
    matrix->qrWriteFormatInfo(QrTables::formatBits(level, best));
    return best;
}

}  // namespace tolv::barcode
