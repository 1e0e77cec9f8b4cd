#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "src/printer/Base64.h"

// A grey picture (one byte a pixel, rows top to bottom) as the bytes of a grey PNG, written with
// libpng; empty when libpng refuses it.
inline std::vector<unsigned char> greyPng(const std::vector<uint8_t>& grey, int width, int height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, grey.data(), width, nullptr)) return {};
    std::vector<unsigned char> png(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, grey.data(), width, nullptr)) return {};
    png.resize(size);
    return png;
}

// The same as the Base64 text of the PNG: the print data of a bare picture page.
inline std::string greyPngBase64(const std::vector<uint8_t>& grey, int width, int height) {
    const std::vector<unsigned char> png = greyPng(grey, width, height);
    return png.empty() ? std::string() : encodeBase64(png.data(), static_cast<int>(png.size()));
}
