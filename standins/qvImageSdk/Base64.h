#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Base64 as clients send pictures: the standard alphabet (the URL-safe "-" and "_" are also
// taken), optional "=" padding, white space anywhere, and an optional "data:...;base64," head.
class Base64 {
public:
    // Throws ImageError (BadPicture) on any other character, misplaced padding or a dangling
    // last character.
    static std::vector<uint8_t> decode(std::string_view text);
    static std::string encode(const uint8_t* data, size_t size);
    static std::string encode(const std::vector<uint8_t>& data) { return encode(data.data(), data.size()); }
};
