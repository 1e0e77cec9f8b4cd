/*
 * Finds the folder the library was loaded from and reads settings from "Config.ini" there.
 */
#include "core/LibraryFolder.h"

#include "core/Seams.h"
#include "platform/DynamicLibrary.h"
#include "platform/ProfileString.h"

namespace bsdk {
namespace {
// Does nothing; its address lies inside this library, which lets modulePathOf find this file and
// not the host program's.
void anchor() {}
}  // namespace

std::string libraryFolder() {
    if (std::string other = seams::libraryFolder(); !other.empty()) return other;
    // Worked out once, at the first call that gets past the hook.
    static const std::string own =
        platform::DynamicLibrary::dirName(platform::DynamicLibrary::modulePathOf(reinterpret_cast<const void*>(&anchor))) +
        "/";
    return own;
}

std::string configValue(const char* section, const char* key, const char* fallback) {
    return platform::ProfileString::read(libraryFolder() + "Config.ini", section, key, fallback, 256);
}

}  // namespace bsdk
