// The folder of the library's own file, with a trailing "/": "Config.ini", "LogConfig001.ini",
// Yurnlog and the port libraries are looked up there (the test build may name another folder).
#pragma once
#include <string>

namespace bsdk {

std::string libraryFolder();
// The value of key in section of "Config.ini" in the library folder (names in any case, value
// cut at 255 characters), or fallback.
std::string configValue(const char* section, const char* key, const char* fallback);

}  // namespace bsdk
