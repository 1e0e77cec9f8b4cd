#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/printer/processDataStruct.h"

// Bytes per row of a stored 1-bit page: the width in dots rounded up to whole bytes, the same
// stride for the page conversion, the encoder and the page senders (the padding bits are 0).
inline size_t printRowStride(int widthDots) { return widthDots > 0 ? (static_cast<size_t>(widthDots) + 7) / 8 : 0; }

// The runs of a page of rows x printRowStride(width) bytes, in page order, covering every row
// once. Empty for rows <= 0.
std::vector<processDataStruct> buildPrintRows(const uint8_t* page, int rows, int widthDots);

// Adds 1 to *counter for every blank row at the top of the page (does not reset it first).
void countLeadingBlankRows(const uint8_t* page, int rows, int widthDots, int* counter);

// A page without its blank rows above and below the printed area: how many were cut from the
// top, the rows from the first to the last printed row, and their records (row indexes counted
// from the first printed row). rows 0: the page has no dot at all.
struct TrimmedPage {
    int top = 0;
    int rows = 0;
    std::vector<processDataStruct> records;
};
TrimmedPage trimBlankRows(const uint8_t* page, int rows, int widthDots);

// The three dot counts of a data record packed into the 24-bit field of the bitmap-row command,
// one byte each (first count high). Rows of 80 bytes or more have more than 255 dots in their
// third part: each count is clamped to 255 so it cannot spill into its neighbour.
int packDotCounts(const processDataStruct& record);
