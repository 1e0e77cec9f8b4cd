/*
 * Turns a 1-bit page into run records for printing: stretches of blank rows, and stretches of
 * identical rows with their dot counts in three parts. Runs are cut at every block of rows, so a
 * long stretch gives several records. Trimming skips the blank rows at the top, encodes the rest
 * and then drops the blank records at the end.
 */
#include "src/printer/PrintDataEncoder.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBlockRows = 200;
constexpr size_t kCountBytes = 24;  // bytes per dot-count part of a row

bool isBlank(const uint8_t* row, size_t stride) {
    for (size_t i = 0; i < stride; ++i) {
        if (row[i]) return false;
    }
    return true;
}

void countDots(const uint8_t* row, size_t stride, std::vector<int>& counts) {
    counts.assign(3, 0);
    for (size_t i = 0; i < stride; ++i) {
        // Bytes 0 to 23 go to part 0, 24 to 47 to part 1, and everything from 48 on to part 2.
        counts[std::min<size_t>(i / kCountBytes, 2)] += __builtin_popcount(row[i]);
    }
}

processDataStruct blankRecord(int start, int count) { return {start, count, 0, std::vector<int>(3, 0)}; }
processDataStruct dataRecord(int start, int repeat, const std::vector<int>& counts) {
    return {start, 0, repeat, counts};
}

}  // namespace

std::vector<processDataStruct> buildPrintRows(const uint8_t* page, int rows, int widthDots) {
    std::vector<processDataStruct> out;
    if (rows <= 0) return out;
    const size_t stride = printRowStride(widthDots);
    // At most one of blank and repeat is above zero between rows: each kind of row closes the
    // other's run.
    int blank = 0;
    int repeat = 0;
    std::vector<int> counts(3, 0);
    const uint8_t* prev = nullptr;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = page + static_cast<size_t>(r) * stride;
        // True for rows 199, 399 and so on, and for the last row, so no run crosses a block or
        // stays open at the end.
        const bool closing = r == rows - 1 || (r + 1) % kBlockRows == 0;
        if (isBlank(row, stride)) {
            ++blank;
            if (repeat > 0) {
                // The run ended on the row before: rows 3 and 4 alike with row 5 blank give start
                // 3, repeat 2.
                out.push_back(dataRecord(r - repeat, repeat, counts));
                counts.assign(3, 0);
                repeat = 0;
            }
            if (closing) {
                // This row belongs to the run, hence the + 1.
                out.push_back(blankRecord(r - blank + 1, blank));
                blank = 0;
            }
            prev = row;
        } else if (prev && std::memcmp(prev, row, stride) == 0) {
            ++repeat;
            if (closing) {
                // The counters and the previous row stay for an identical row in the next block.
                out.push_back(dataRecord(r - repeat + 1, repeat, counts));
                repeat = 0;
            }
        } else {
            // The old run must be recorded before countDots overwrites its counts.
            if (repeat > 0) out.push_back(dataRecord(r - repeat, repeat, counts));
            countDots(row, stride, counts);
            repeat = 1;
            if (blank > 0) {
                out.push_back(blankRecord(r - blank, blank));
                blank = 0;
            }
            if (closing) {
                out.push_back(dataRecord(r, 1, counts));
                counts.assign(3, 0);
                repeat = 0;
                // The counts were just cleared, so an identical next row must not match this one;
                // it is counted afresh.
                prev = nullptr;
            } else {
                prev = row;
            }
        }
    }
    return out;
}

void countLeadingBlankRows(const uint8_t* page, int rows, int widthDots, int* counter) {
    if (!page || rows < 1 || !counter) return;
    const size_t stride = printRowStride(widthDots);
    // Adds to the value already in the counter instead of resetting it.
    for (int r = 0; r < rows && isBlank(page + static_cast<size_t>(r) * stride, stride); ++r) ++*counter;
}

TrimmedPage trimBlankRows(const uint8_t* page, int rows, int widthDots) {
    TrimmedPage t;
    countLeadingBlankRows(page, rows, widthDots, &t.top);
    if (t.top >= rows) return t;
    // Only the rows below the cut are encoded.
    t.rows = rows - t.top;
    // Record starts are therefore relative to the first row kept, not to the page.
    t.records = buildPrintRows(page + static_cast<size_t>(t.top) * printRowStride(widthDots), t.rows, widthDots);
    // A loop, because block cuts split the blank tail: 450 rows blank from row 150 end in records
    // of 50, 200 and 50, leaving 150 rows.
    while (!t.records.empty() && t.records.back().blankRows != 0) {
        t.rows -= t.records.back().blankRows;
        t.records.pop_back();
    }
    return t;
}

int packDotCounts(const processDataStruct& record) {
    int packed = 0;
    for (size_t i = 0; i < 3; ++i) {
        // The clamp keeps a part from spilling into its neighbour's byte: counts 1, 2 and 300 pack
        // as 0x0102FF.
        int c = i < record.dotCounts.size() ? std::clamp(record.dotCounts[i], 0, 255) : 0;
        packed = packed * 256 + c;
    }
    return packed;
}
