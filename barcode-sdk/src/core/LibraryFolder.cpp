#include "core/LibraryFolder.h"

#include <cstdlib>

#include "platform/DynamicLibrary.h"
#include "platform/ProfileString.h"

namespace bsdk {
namespace {
void anchor() {}
}  // namespace

std::string libraryFolder() {
    if (const char* dir = std::getenv("QV_BARCODE_SDK_DIR"); dir && *dir) {
        std::string d = dir;
        return d.back() == '/' ? d : d + "/";
    }
    static const std::string own =
        platform::DynamicLibrary::dirName(platform::DynamicLibrary::modulePathOf(reinterpret_cast<const void*>(&anchor))) +
        "/";
    return own;
}

std::string configValue(const char* section, const char* key, const char* fallback) {
    return platform::ProfileString::read(libraryFolder() + "Config.ini", section, key, fallback, 256);
}

}  // namespace bsdk
