#include "QrMask.h"

#include "QrTables.h"

namespace tolv::barcode {

bool QrMask::maskBit(int mask, int x, int y) {
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

void QrMask::applyMask(QrMatrix* matrix, const QrMatrix* functions, int mask) {
    int n = matrix->size;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (!functions->get(x, y) && maskBit(mask, x, y)) matrix->flip(x, y);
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

int QrMask::qrScorePenalty(const QrMatrix* m) {
    int n = m->size;
    int score = 0;
    uint16_t runs[177 + 9];
    for (int pass = 0; pass < 2; ++pass) {
        for (int line = 0; line < n; ++line) {
            int count = 0;
            runs[0] = 0;
            bool colour = false;  // the first run is light
            for (int i = 0; i < n; ++i) {
                bool dark = pass == 0 ? m->get(i, line) : m->get(line, i);
                if (dark != colour) {
                    colour = dark;
                    runs[++count] = 0;
                }
                ++runs[count];
            }
            score += scoreRuns(runs, count + 1);
        }
    }
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            bool a = m->get(x, y);
            if (a == m->get(x + 1, y) && a == m->get(x, y + 1) && a == m->get(x + 1, y + 1)) score += 3;
        }
    return score;
}

int QrMask::qrSelectMask(QrMatrix* matrix, const QrMatrix* functions, int request, int level) {
    if (request >= 0 && request <= 7) {
        applyMask(matrix, functions, request);
        matrix->qrWriteFormatInfo(QrTables::formatBits(level, request));
        return request;
    }
    int n = matrix->size;
    int best = 0;
    int bestScore = 0x7FFFFFFF;
    for (int mask = 0; mask < 8; ++mask) {
        applyMask(matrix, functions, mask);
        matrix->qrWriteFormatInfo(0);
        int dark = matrix->countDark();
        uint16_t format = QrTables::formatBits(level, mask);
        dark += matrix->qrWriteFormatInfo(format);
        int area = n * n;
        int percent = ((dark * 200 + area) / area) / 2;
        int deviation = percent > 50 ? percent - 50 : 50 - percent;
        int score = qrScorePenalty(matrix) + 10 * (deviation / 5);
        if (score < bestScore) {
            bestScore = score;
            best = mask;
        }
        applyMask(matrix, functions, mask);  // the masks are their own inverse
    }
    applyMask(matrix, functions, best);
    matrix->qrWriteFormatInfo(QrTables::formatBits(level, best));
    return best;
}

}  // namespace tolv::barcode
