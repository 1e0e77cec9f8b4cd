// PNG through libpng's simplified interface: read into straight RGBA, written from grey or RGBA.
#include <png.h>

#include <string>

#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureEncoder.h"
#include "platform/graphics/linux/Readers.h"

namespace platform::graphics {

namespace readers {

Picture readPng(const uint8_t* data, size_t size) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) refuse("PNG", png.message);
    try {
        checkPictureSize("PNG", png.width, png.height);
    } catch (...) {
        png_image_free(&png);
        throw;
    }
    const int bits = (png.format & PNG_FORMAT_FLAG_COLORMAP) ? 8 : 8 * PNG_IMAGE_PIXEL_CHANNELS(png.format);
    png.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    Picture picture;
    picture.width = static_cast<int>(png.width);
    picture.height = static_cast<int>(png.height);
    picture.sourceBits = bits;
    picture.argb.resize(static_cast<size_t>(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, picture.argb.data(), 0, nullptr)) refuse("PNG", png.message);
    return picture;
}

}  // namespace readers

namespace {

std::vector<uint8_t> write(png_image& png, const void* pixels) {
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, pixels, 0, nullptr))
        throw GraphicsError(GraphicsError::Kind::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, nullptr))
        throw GraphicsError(GraphicsError::Kind::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
    out.resize(size);
    return out;
}

}  // namespace

namespace detail {
void checkPixels(size_t have, int width, int height) {
    Picture::checkSize(width, height);
    if (width == 0 || height == 0 || have != static_cast<size_t>(width) * height)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "PNG picture of " + std::to_string(width) + " x " +
                                                                  std::to_string(height) + " from " +
                                                                  std::to_string(have) + " pixels");
}

}  // namespace detail

std::vector<uint8_t> PictureEncoder::pngGrey(const std::vector<uint8_t>& grey, int width, int height) {
    detail::checkPixels(grey.size(), width, height);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_GRAY;
    return write(png, grey.data());
}

std::vector<uint8_t> PictureEncoder::pngRgba(const Picture& picture) {
    detail::checkPixels(picture.argb.size(), picture.width, picture.height);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(picture.width);
    png.height = static_cast<png_uint_32>(picture.height);
    png.format = PNG_FORMAT_BGRA;
    return write(png, picture.argb.data());
}

}  // namespace platform::graphics
