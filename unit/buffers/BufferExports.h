#pragma once
// The buffer convention of the system's libraries: every text or array a library returns is
// allocated by that library and given back by the caller to the same library's freeData (one
// block) or freeDatas (an array of blocks).
#include <cstdlib>
#include <cstring>
#include <string>

#define QV_BUFFER_EXPORT __attribute__((visibility("default")))

extern "C" {

// Frees one block the library returned; null is ignored. Any thread.
QV_BUFFER_EXPORT void freeData(void* p);
// Frees list[0] to list[count - 1] that are not null, then the array; a null array is ignored.
QV_BUFFER_EXPORT void freeDatas(void** list, int count);
}

namespace qvbuffers {

// A heap copy of text for the caller to free with freeData; null when memory runs out.
inline char* copyText(const std::string& text) {
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

}  // namespace qvbuffers
