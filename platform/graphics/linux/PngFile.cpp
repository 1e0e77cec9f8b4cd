// PNG through libpng's simplified interface: read into straight RGBA, written from grey or RGBA.
#include <png.h>

#include <memory>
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

// Compressing is most of a PNG's cost, so it is done once into a buffer that labels and most
// pictures fit; only a picture that compresses worse is written a second time, at the size
// libpng then reports.
// rowStride: components (bytes here) from one row to the next; 0 for packed rows.
std::vector<uint8_t> write(png_image& png, const void* pixels, int rowStride = 0) {
    // Not cleared: libpng writes what is kept.
    png_alloc_size_t room = PNG_IMAGE_SIZE(png) / 2 + 65536;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[room]);
    png_alloc_size_t size = room;
    if (!png_image_write_to_memory(&png, buffer.get(), &size, 0, pixels, rowStride, nullptr)) {
        if (size <= room)
            throw GraphicsError(GraphicsError::Kind::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
        room = size;
        buffer.reset(new uint8_t[room]);
        png_image_free(&png);
        if (!png_image_write_to_memory(&png, buffer.get(), &size, 0, pixels, rowStride, nullptr))
            throw GraphicsError(GraphicsError::Kind::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
    }
    return std::vector<uint8_t>(buffer.get(), buffer.get() + size);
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
    return pngRgba(picture.argb.data(), picture.width, picture.height, picture.width);
}

std::vector<uint8_t> PictureEncoder::pngRgba(const uint32_t* argb, int width, int height, int strideWords) {
    Picture::checkSize(width, height);
    if (!argb || width == 0 || height == 0 || strideWords < width)
        throw GraphicsError(GraphicsError::Kind::BadArgument, "PNG picture rows do not hold the width");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_BGRA;  // little-endian words 0xAARRGGBB
    return write(png, argb, strideWords * 4);  // in components: four bytes a pixel
}

}  // namespace platform::graphics
