#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

// The status codes this library reports in ImageSdkStatus.code (0 is success).
enum class ImageCode : int32_t {
    BadArgument = 1,       // a null or out-of-range argument
    BadPicture = 2,        // Base64 or picture bytes that cannot be decoded
    BadLabel = 3,          // label JSON that cannot be rendered
    BadJobParameters = 4,  // job parameters that cannot be applied
    NotServed = 5,         // a function or item this library does not provide yet
    TooLarge = 6,          // a picture or page beyond the size limits, or out of memory
    FileError = 7,         // a file that cannot be written
};

// A failure inside the library; the export that catches it copies code and text into the
// caller's status record.
class ImageError : public std::runtime_error {
public:
    ImageError(ImageCode code, const std::string& text) : std::runtime_error(text), m_code(code) {}
    ImageCode code() const { return m_code; }

private:
    ImageCode m_code;
};
