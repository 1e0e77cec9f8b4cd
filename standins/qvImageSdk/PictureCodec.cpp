/*
 * Wraps the graphics layer's decoder and encoders so that callers deal only in GreyImage and
 * ImageError. Each call into that layer sits in a try block whose GraphicsError goes through
 * translate; other exceptions pass unchanged.
 */
#include "PictureCodec.h"

#include "Base64.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureEncoder.h"

using platform::graphics::GraphicsError;

// The layer's message is kept and only the kind is mapped. A kind without a case of its own,
// including one added later, is reported as BadPicture.
ImageError PictureCodec::translate(const GraphicsError& error) {
    switch (error.kind()) {
        case GraphicsError::Kind::TooLarge: return ImageError(ImageCode::TooLarge, error.what());
        case GraphicsError::Kind::BadArgument: return ImageError(ImageCode::BadArgument, error.what());
        default: return ImageError(ImageCode::BadPicture, error.what());
    }
}

GreyImage PictureCodec::decode(const std::vector<uint8_t>& bytes) {
    try {
        const platform::graphics::Picture picture = platform::graphics::PictureDecoder::decode(bytes);
        // The grey buffer ends with this call, so the returned image needs its own copy of the
        // pixels.
        const std::vector<uint8_t> grey = picture.greyOnWhite();
        return GreyImage::fromPixels(grey.data(), picture.width, picture.height);
    } catch (const GraphicsError& e) {
        throw translate(e);
    }
}

// Base64 decoding runs outside decode's try block, so its failures are not translated here.
GreyImage PictureCodec::decodeBase64(std::string_view base64) { return decode(Base64::decode(base64)); }

std::vector<uint8_t> PictureCodec::png(const GreyImage& image) {
    try {
        return platform::graphics::PictureEncoder::pngGrey(image.pixels(), image.width(), image.height());
    } catch (const GraphicsError& e) {
        throw translate(e);
    }
}

std::vector<uint8_t> PictureCodec::bmp(const GreyImage& image) {
    try {
        return platform::graphics::PictureEncoder::bmpGrey(image.pixels(), image.width(), image.height());
    } catch (const GraphicsError& e) {
        throw translate(e);
    }
}
