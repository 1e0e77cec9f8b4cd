#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolv {

// The base64 forms that the print and image exports take and that page images are handed out in.
class DataUrl {
public:
    // Decodes a zero-terminated text: when one of its first 128 characters is a ',' or ';', the
    // base64 text starts after the last of them (so "data:...;base64," heads are skipped). Every
    // character outside the standard alphabet is skipped, '=' and bytes above 0x7F included; two
    // leftover characters give one byte, three give two, one is dropped. False only for null.
    static bool decodeDataUrlBase64(const char* text, std::vector<uint8_t>& out);
    // The data argument of the print and image exports: `length` bytes at `data`, or, when length
    // <= 0, a zero-terminated base64 text (a data URL too) decoded into `decoded`, which data and
    // length then name. False for null data, or a text that decodes to nothing or to more than
    // an int counts.
    static bool bytesOrBase64(const void*& data, int& length, std::vector<uint8_t>& decoded);
    // Standard base64 with '=' padding (no terminating zero in the string; callers add it).
    static std::string base64Encode(const uint8_t* data, size_t length);
};

}  // namespace tolv
