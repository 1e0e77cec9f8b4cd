#include "FontSetup.h"

#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "ImageError.h"
#include "platform/graphics/Fonts.h"

namespace {

std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::string& defaultFamily() {
    static std::string family;
    return family;
}

}  // namespace

void FontSetup::init(const std::string& fontPath, const std::string& fontDir) {
    using platform::graphics::Fonts;
    if (!fontDir.empty()) Fonts::addFontFolder(fontDir);
    if (fontPath.empty()) return;
    std::string path = fontPath;
    if (path[0] != '/' && fontPath != fontDir && !fontDir.empty())
        path = fontDir + (fontDir.back() == '/' ? "" : "/") + fontPath;
    // Callers may name the folder as the font file too: it is taken as the folder (and passed
    // over as one when it does not exist).
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if ((exists && S_ISDIR(st.st_mode)) || (!exists && fontPath == fontDir)) {
        Fonts::addFontFolder(path);
        return;
    }
    const std::vector<std::string> families = Fonts::addFontFile(path);
    if (families.empty()) throw ImageError(ImageCode::BadArgument, "font file " + path + " cannot be read");
    std::lock_guard<std::mutex> hold(lock());
    defaultFamily() = families.front();
}

std::string FontSetup::familyFor(const std::string& requested) {
    if (!requested.empty()) return requested;
    std::lock_guard<std::mutex> hold(lock());
    return defaultFamily();
}
