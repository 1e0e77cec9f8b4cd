#pragma once
// The per-format readers behind PictureDecoder (one file each in this folder).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Picture.h"

namespace platform::graphics::readers {

Picture readBmp(const uint8_t* data, size_t size);
Picture readPng(const uint8_t* data, size_t size);
Picture readJpeg(const uint8_t* data, size_t size);
Picture readGif(const uint8_t* data, size_t size);
Picture readTiff(const uint8_t* data, size_t size);

// Throws BadPicture "<format> picture cannot be read: <why>".
[[noreturn]] void refuse(const char* format, const std::string& why);
// Picture::checkSize with the limit failure named for the format.
void checkPictureSize(const char* format, int64_t width, int64_t height);

}  // namespace platform::graphics::readers

namespace platform::graphics::detail {
// The writers' argument check: a size within the limits, above 0, matching the pixel count.
void checkPixels(size_t have, int width, int height);
}  // namespace platform::graphics::detail
