// The drawing exports with arbitrary size and coordinate arguments, in a preview job of any
// orientation and unit: every call answers one of the library's codes, and the sanitizers see
// every conversion on the way.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Tolvprint.h"

namespace {

// Reads ints from the input: a leading byte below 0x30 picks a value at or near the int limits,
// else four bytes make the int.
class Args {
public:
    Args(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int next() {
        static const int kEdges[] = {INT_MIN, INT_MIN + 1, -65536, -1, 0, 1, 2, 255, 65535, 1 << 30, INT_MAX - 1, INT_MAX};
        const uint8_t head = byte();
        if (head < 0x30) return kEdges[head % (sizeof kEdges / sizeof kEdges[0])];
        uint32_t v = head;
        for (int i = 0; i < 3; ++i) v = v << 8 | byte();
        // Mostly small: labels are hundreds of dots.
        return (head & 0x40) ? static_cast<int>(v) : static_cast<int>(v % 2000) - 500;
    }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void check(int result) {
    if (result != 0 && result != 1 && result != 2 && result != 3 && result != 5 && result != 6 && result != 7) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Args a(data, size);
    const uint8_t setup = a.byte();
    const uint8_t item = a.byte();
    TvkAbortJob();
    check(TvkStartJob(160 + (setup & 0x0F) * 8, 120, 0, (setup >> 4) & 3, (setup >> 6) & 1, "#!#Preview"));
    TvkSetItemOrientation((setup >> 7) & 1 ? 1 : 0);
    int r[9];
    for (int& v : r) v = a.next();
    const uint8_t pixels[16] = {0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF};
    const int dashes[2] = {r[5], r[6]};
    switch (item % 13) {
    case 0: check(TvkDrawLine(r[0], r[1], r[2], r[3], r[4])); break;
    case 1: check(TvkDrawDashLine(r[0], r[1], r[2], r[3], r[4], dashes, 2)); break;
    case 2: check(TvkDrawDashLine4(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8])); break;
    case 3: check(TvkDrawRectangle(r[0], r[1], r[2], r[3], r[4])); break;
    case 4: check(TvkDrawEllipse(r[0], r[1], r[2], r[3], r[4])); break;
    case 5: check(TvkDrawRoundRectangle(r[0], r[1], r[2], r[3], r[4], r[5], r[6])); break;
    case 6: check(TvkFillRoundRectangle(r[0], r[1], r[2], r[3], r[4], r[5])); break;
    case 7: check(TvkFillEllipse(r[0], r[1], r[2], r[3])); break;
    case 8: check(TvkDrawText("Fuzz 1", r[0], r[1], r[2], r[3], "DejaVu Sans", r[4], r[5] & 15)); break;
    case 9: check(TvkDrawImageD(pixels, 16, 32, r[5] % 5, r[6] % 20, r[0], r[1], r[2], r[3], r[4])); break;
    // Symbol boxes size the symbol, which is drawn whole: kept below the sides whose drawing
    // takes seconds (the limits themselves are the sweep test's).
    case 10: check(TvkDraw1DBarcode("F-1", item % 2 ? 28 : 24, r[0], r[1], r[2] % 1000, r[3] % 1000, r[4])); break;
    case 11: check(TvkDraw1DBarcode("590123412345", 22, r[0], r[1], r[2] % 1000, r[3] % 1000, r[4])); break;
    default:
        check(TvkDraw2DQRCode("fuzz", r[0], r[1], r[2] % 1000, r[3] % 1000));
        check(TvkDraw2DPdf417("fuzz", r[0], r[1], r[2] % 1000, r[3] % 1000));
        break;
    }
    check(TvkCommitJob());
    return 0;
}
