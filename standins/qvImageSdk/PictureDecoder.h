#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "GreyImage.h"

// Turns a picture as clients send it (Base64 PNG, JPEG or BMP) into a grey picture; the format
// is told by the file's first bytes.
class PictureDecoder {
public:
    // Throws ImageError (BadPicture) for bad Base64, an unknown format or a damaged file.
    static GreyImage decodeBase64(std::string_view base64);
    static GreyImage decode(const std::vector<uint8_t>& bytes);
};
