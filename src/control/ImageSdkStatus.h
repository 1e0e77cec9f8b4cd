#pragma once
#include <cstdint>

extern "C" {

// Status record passed to the image library and filled by it. Callers set it to
// {0, "No error!"} before a call; the library may replace both fields.
struct ImageSdkStatus {
    int32_t code;
    char info[256];  // zero-terminated; longer texts are cut
};

}  // extern "C"
