/*
 * Checks picture sizes, makes pictures of one colour and reduces ARGB pixels to grey. The grey
 * conversion first lays each pixel on white through onWhite(), then weighs its channels in
 * greyOf().
 */
#include "platform/graphics/Picture.h"

#include <string>

#include "platform/graphics/GraphicsError.h"

namespace platform::graphics {

void Picture::checkSize(int64_t width, int64_t height) {
    if (width < 0 || height < 0)
        throw GraphicsError(GraphicsError::Kind::BadArgument,
                            "negative picture size " + std::to_string(width) + " x " + std::to_string(height));
    // The sides are tested first, so the product is formed only from values within kMaxSide. Zero
    // sides pass.
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw GraphicsError(GraphicsError::Kind::TooLarge, "picture of " + std::to_string(width) + " x " +
                                                               std::to_string(height) + " is beyond the size limit");
}

Picture Picture::filled(int width, int height, uint32_t argb) {
    checkSize(width, height);
    Picture p;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width) * height, argb);
    return p;
}

uint32_t onWhite(uint32_t argb) {
    const unsigned a = argb >> 24;
    if (a == 255) return argb;  // opaque: nothing of the white shows through
    // Blends with white, rounding to nearest: black at alpha 128 gives (0 + 32385 + 127) / 255 =
    // 127.
    auto mix = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    return 0xFF000000u | mix((argb >> 16) & 0xFF) << 16 | mix((argb >> 8) & 0xFF) << 8 | mix(argb & 0xFF);
}

uint8_t greyOf(uint32_t argb) {
    const uint32_t c = onWhite(argb);
    const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // The weights add up to 1000 and 500 rounds, so white stays 255 and the result fits a byte;
    // pure red gives 76745 / 1000 = 76.
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

std::vector<uint8_t> Picture::greyOnWhite() const {
    std::vector<uint8_t> grey(argb.size());
    for (size_t i = 0; i < argb.size(); ++i) grey[i] = greyOf(argb[i]);
    return grey;
}

}  // namespace platform::graphics
