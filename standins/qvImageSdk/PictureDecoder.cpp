/*
 * Picks a decoder by asking each table entry in turn whether it recognises the bytes, then hands
 * over the whole buffer.
 */
#include "PictureDecoder.h"

#include "Base64.h"
#include "BmpCodec.h"
#include "ImageError.h"
#include "JpegDecoder.h"
#include "PngCodec.h"

namespace {

struct PictureFormat {
    bool (*matches)(const uint8_t*, size_t);
    GreyImage (*decode)(const uint8_t*, size_t);
};

// A new format needs only a row here. The first match wins, and if its decoder throws, no later
// row is tried.
constexpr PictureFormat kFormats[] = {
    {&PngCodec::matches, &PngCodec::decode},
    {&JpegDecoder::matches, &JpegDecoder::decode},
    {&BmpCodec::matches, &BmpCodec::decode},
};

}  // namespace

GreyImage PictureDecoder::decode(const std::vector<uint8_t>& bytes) {
    // Refused first, so no matcher sees an empty buffer, whose data() may be null.
    if (bytes.empty()) throw ImageError(ImageCode::BadPicture, "picture is empty");
    for (const PictureFormat& format : kFormats)
        if (format.matches(bytes.data(), bytes.size())) return format.decode(bytes.data(), bytes.size());
    throw ImageError(ImageCode::BadPicture, "picture is neither PNG, JPEG nor BMP");
}

GreyImage PictureDecoder::decodeBase64(std::string_view base64) { return decode(Base64::decode(base64)); }
