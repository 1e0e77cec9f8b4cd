/*
 * Decodes in two libpng steps, header first and pixels second, so the size can be checked before
 * the pixel buffer is allocated. Encoding also takes two calls, one to learn the size and one to
 * write.
 */
#include "PngCodec.h"

#include <png.h>

#include <cstring>
#include <string>

#include "ImageError.h"

bool PngCodec::matches(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test must come first, as memcmp would otherwise read past a short buffer.
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

GreyImage PngCodec::decode(const uint8_t* data, size_t size) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        throw ImageError(ImageCode::BadPicture, std::string("PNG picture cannot be read: ") + png.message);
    try {
        GreyImage::checkSize(png.width, png.height);
    } catch (...) {
        // After a successful begin, libpng holds memory that finish_read would release. This path
        // never gets there, so it must free it itself.
        png_image_free(&png);
        throw;
    }
    // Grey plus alpha takes two bytes per pixel, hence the index times 2 below.
    png.format = PNG_FORMAT_GA;
    std::vector<uint8_t> greyAlpha(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, greyAlpha.data(), 0, nullptr))
        throw ImageError(ImageCode::BadPicture, std::string("PNG picture cannot be read: ") + png.message);
    GreyImage image(static_cast<int>(png.width), static_cast<int>(png.height));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const size_t i = (static_cast<size_t>(y) * image.width() + x) * 2;
            const unsigned g = greyAlpha[i], a = greyAlpha[i + 1];
            // Blends with white, and the 127 rounds to nearest. Grey 100 at alpha 128 gives (12800
            // + 32385 + 127) / 255 = 177.
            image.at(x, y) = static_cast<uint8_t>((g * a + 255 * (255 - a) + 127) / 255);
        }
    return image;
}

std::vector<uint8_t> PngCodec::encode(const GreyImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width());
    png.height = static_cast<png_uint_32>(image.height());
    png.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // This libpng macro takes the image and size by name, writes no picture and only sets size.
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels().data(), 0, nullptr))
        throw ImageError(ImageCode::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels().data(), 0, nullptr))
        throw ImageError(ImageCode::TooLarge, std::string("PNG picture cannot be written: ") + png.message);
    // The second call stores the count really written, so any surplus is cut off.
    out.resize(size);
    return out;
}
