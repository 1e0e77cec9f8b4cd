#include "QrMask.h"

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

// work = base with the mask XORed into the free (non-function) modules; also its transpose.
template <int M>
void maskModules(const uint8_t* base, const uint8_t* free, uint8_t* work, uint8_t* transposed, int n) {
    for (int y = 0; y < n; ++y) {
        const int row = y * n;
        for (int x = 0; x < n; ++x) {
            const uint8_t v = static_cast<uint8_t>(base[row + x] ^ (free[row + x] & static_cast<uint8_t>(maskAt<M>(x, y))));
            work[row + x] = v;
            transposed[x * n + y] = v;
        }
    }
}

using MaskFill = void (*)(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, int);
constexpr MaskFill kMaskFill[8] = {maskModules<0>, maskModules<1>, maskModules<2>, maskModules<3>,
                                   maskModules<4>, maskModules<5>, maskModules<6>, maskModules<7>};

// The modules of both format areas and the bit of the format word each holds (-1: always dark),
// in the order QrMatrix::qrWriteFormatInfo writes them.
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

void unpack(const QrMatrix* m, uint8_t* out) {
    const int n = m->size;
    for (int y = 0; y < n; ++y) {
        const uint8_t* row = m->rows() + static_cast<uint32_t>(y) * m->rowBytes;
        uint8_t* line = out + y * n;
        for (int x = 0; x < n; ++x) line[x] = static_cast<uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    }
}

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr uint64_t kLowBits = 0x0101010101010101ull;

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

void QrMask::applyMask(QrMatrix* matrix, const QrMatrix* functions, int mask) {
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

int QrMask::scoreRuns(const uint16_t* runs, int count) {
    // runs alternate light and dark, starting with a light run that may be empty.
    int score = 0;
    for (int i = 0; i < count; ++i)
        if (runs[i] >= 5) score += runs[i] - 2;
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
    runs[0] = 0;
    uint8_t colour = 0;  // the first run is light
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (line[i] != colour) {
            runs[count++] = static_cast<uint16_t>(i - start);
            start = i;
            colour = line[i];
        }
    }
    runs[count++] = static_cast<uint16_t>(n - start);
    return scoreRuns(runs, count);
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
            blocks += __builtin_popcountll(~differ & kLowBits);
        }
        for (; x + 1 < n; ++x) blocks += ((a[x] ^ a[x + 1]) | (a[x] ^ b[x]) | (a[x] ^ b[x + 1])) == 0;
    }
    return score + 3 * blocks;
}

int QrMask::qrScorePenalty(const QrMatrix* m) {
    const int n = m->size;
    std::vector<uint8_t> modules(static_cast<std::size_t>(n) * n), transposed(modules.size());
    unpack(m, modules.data());
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) transposed[x * n + y] = modules[y * n + x];
    return scoreModules(modules.data(), transposed.data(), n);
}

int QrMask::qrSelectMask(QrMatrix* matrix, const QrMatrix* functions, int request, int level) {
    if (request >= 0 && request <= 7) {
        applyMask(matrix, functions, request);
        matrix->qrWriteFormatInfo(QrTables::formatBits(level, request));
        return request;
    }
    const int n = matrix->size;
    const int area = n * n;
    // Kept per thread between symbols: the unmasked modules, the free ones, and the work copies.
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < static_cast<std::size_t>(4 * area)) scratch.resize(static_cast<std::size_t>(4 * area));
    uint8_t* base = scratch.data();
    uint8_t* free = base + area;
    uint8_t* work = free + area;
    uint8_t* transposed = work + area;
    unpack(matrix, base);
    unpack(functions, free);
    for (int i = 0; i < area; ++i) free[i] ^= 1;
    FormatCell cells[32];
    const int cellCount = formatCells(n, cells);

    int best = 0;
    int bestScore = 0x7FFFFFFF;
    for (int mask = 0; mask < 8; ++mask) {
        kMaskFill[mask](base, free, work, transposed, n);
        const uint16_t format = QrTables::formatBits(level, mask);
        for (int c = 0; c < cellCount; ++c) {
            const uint8_t v = cells[c].bit < 0 ? 1 : static_cast<uint8_t>((format >> cells[c].bit) & 1);
            work[cells[c].y * n + cells[c].x] = v;
            transposed[cells[c].x * n + cells[c].y] = v;
        }
        int dark = 0;
        int i = 0;
        for (; i + 8 <= area; i += 8) dark += __builtin_popcountll(load8(work + i));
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
