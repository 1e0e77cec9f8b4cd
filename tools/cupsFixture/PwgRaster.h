#pragma once
#include <cups/raster.h>

#include <cstdint>
#include <vector>

namespace qvtest {

// One page of a captured PWG raster job, read back with libcups's own reader.
struct RasterPage {
    cups_page_header2_t header;
    std::vector<uint8_t> pixels;  // cupsBytesPerLine x cupsHeight
};

// Every page of the job's bytes; stops at the first page that does not read whole.
std::vector<RasterPage> readPwgRaster(const std::vector<uint8_t>& bytes);

}  // namespace qvtest
