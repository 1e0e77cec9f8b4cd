/*
 * Draws small black-and-white pictures, encodes them as PNG, JPEG or BMP and converts bytes to and
 * from Base64, so that tests can feed a decoder and read its results back. A picture is one grey
 * byte per pixel, row by row from the top, 0 for black and 255 for white; the encoders write it as
 * three equal colour channels. Input goes from a picture through a writer and toBase64, and
 * results return through fromBase64 and readPng. PNG and JPEG rely on libpng and libjpeg, while
 * BMP and Base64 are put together by hand. PNG failures are thrown as std::runtime_error.
 */
#include "TestPictures.h"

#include <png.h>
#include <stdexcept>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

TestPicture TestPicture::make(int width, int height, const std::function<bool(int, int)>& black) {
    TestPicture p;
    p.width = width;
    p.height = height;
    // Widening before the multiplication keeps the product out of int arithmetic.
    p.grey.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.grey[static_cast<size_t>(y) * width + x] = black(x, y) ? 0 : 255;
    return p;
}

TestPicture TestPicture::quarter(int width, int height) {
    // Integer halves: 6 x 4 gives a black block of columns 0 to 2 and rows 0 to 1. An odd side
    // rounds the block down.
    return make(width, height, [=](int x, int y) { return x < width / 2 && y < height / 2; });
}

std::vector<uint8_t> writePng(const TestPicture& picture) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    png.format = PNG_FORMAT_RGB;  // colour, so the decoder's grey conversion is exercised
    std::vector<uint8_t> rgb;
    for (uint8_t g : picture.grey) rgb.insert(rgb.end(), {g, g, g});
    png_alloc_size_t size = 0;
    // First pass only measures. The row stride of 0 tells libpng that rows follow each other
    // without padding, as rgb is filled.
    if (!png_image_write_get_memory_size(png, size, 0, rgb.data(), 0, nullptr)) throw std::runtime_error(png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr))
        throw std::runtime_error(png.message);
    // The second pass stores the number of bytes really written in size, so the buffer is cut to
    // it.
    out.resize(size);
    return out;
}

std::vector<uint8_t> writeJpeg(const TestPicture& picture, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so they come after it, and the quality
    // setting then adjusts them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(picture.width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < picture.width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = picture.at(x, static_cast<int>(info.next_scanline));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. The library allocated the memory
    // but does not release it when destroyed, hence the free below.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    free(buffer);
    return out;
}

namespace {
// Appends the lowest bytes of v, least significant first, as BMP needs: 54 in 4 bytes becomes 54,
// 0, 0, 0. At most 4 bytes, the width of v.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<uint8_t> writeBmp24(const TestPicture& picture) {
    // BMP rows are padded to a multiple of 4 bytes: 6 pixels take 18 bytes and are stored in 20.
    const uint32_t stride = (static_cast<uint32_t>(picture.width) * 3 + 3) / 4 * 4;
    const uint32_t dataSize = stride * static_cast<uint32_t>(picture.height);
    std::vector<uint8_t> out{'B', 'M'};
    // 54 is the 14 byte file header plus the 40 byte info header, and so also the offset of the
    // pixels.
    put(out, 54 + dataSize, 4);
    put(out, 0, 4);
    put(out, 54, 4);
    put(out, 40, 4);
    put(out, static_cast<uint32_t>(picture.width), 4);
    put(out, static_cast<uint32_t>(picture.height), 4);
    put(out, 1, 2);
    put(out, 24, 2);
    for (int i = 0; i < 6; ++i) put(out, 0, 4);
    // A positive height means the bottom row is stored first.
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) out.insert(out.end(), 3, picture.at(x, y));
        out.resize(out.size() + (stride - static_cast<uint32_t>(picture.width) * 3), 0);
    }
    return out;
}

std::string toBase64(const std::vector<uint8_t>& bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap round for fewer than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    // One byte left over gives two characters and two signs of padding: 77 becomes "TQ==".
    if (i + 1 == bytes.size()) {
        const uint32_t v = bytes[i] << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

std::vector<uint8_t> fromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int n = 0;
    for (char c : text) {
        const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr would also find the terminating zero, so a zero character is ruled out first.
        // Characters outside the alphabet, padding included, are skipped.
        const char* p = c ? std::strchr(a, c) : nullptr;
        if (!p) continue;
        bits = bits << 6 | static_cast<uint32_t>(p - a);
        if (++n == 4) {
            out.insert(out.end(), {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                                   static_cast<uint8_t>(bits)});
            bits = 0;
            n = 0;
        }
    }
    // Two characters carry 12 bits, of which the last 4 are filler: "TQ" is 1232, and 1232 >> 4 =
    // 77. Three carry 18 bits with 2 of filler; a single one is dropped.
    if (n == 2) out.push_back(static_cast<uint8_t>(bits >> 4));
    if (n == 3) out.insert(out.end(), {static_cast<uint8_t>(bits >> 10), static_cast<uint8_t>(bits >> 2)});
    return out;
}

TestPicture readPng(const std::vector<uint8_t>& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) throw std::runtime_error(png.message);
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. libpng then converts colour to one grey byte per pixel.
    png.format = PNG_FORMAT_GRAY;
    TestPicture p;
    p.width = static_cast<int>(png.width);
    p.height = static_cast<int>(png.height);
    p.grey.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, p.grey.data(), 0, nullptr)) throw std::runtime_error(png.message);
    return p;
}
