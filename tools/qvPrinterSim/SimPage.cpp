/*
 * Looks up single dots in a packed 1-bit picture and writes the picture out as PBM or PNG. All of
 * it relies on the rows lying in data without gaps, so row y starts at y * bytesPerRow. The
 * writers report failure by returning false.
 */
#include "tools/qvPrinterSim/SimPage.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>

namespace qvsim {

bool SimPage::dot(int x, int y) const {
    // Points outside the picture read as white.
    if (x < 0 || y < 0 || y >= rows || x >= bytesPerRow * 8) return false;
    // For x = 10 this is byte 1 of the row and mask 0x20, its third bit from the left.
    return data[size_t(y) * bytesPerRow + x / 8] & (0x80 >> (x % 8));
}

bool SimPage::writePbm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "P4\n" << bytesPerRow * 8 << " " << rows << "\n";
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Flushing first lets a write error that shows only then reach the result.
    return static_cast<bool>(out.flush());
}

bool SimPage::writePng(const std::string& path) const {
    if (rows <= 0 || bytesPerRow <= 0) return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this setjmp, so a failure in any later call ends
    // in this branch. The file is opened before it and is closed by its unique_ptr on every
    // return.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(bytesPerRow * 8), png_uint_32(rows), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_invert_mono(png);  // a set bit is black on paper, white in a grey PNG
    for (int y = 0; y < rows; ++y) png_write_row(png, data.data() + size_t(y) * bytesPerRow);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace qvsim
