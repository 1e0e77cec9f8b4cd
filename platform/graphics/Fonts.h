#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::graphics {

// The process's fonts: fontconfig's system configuration plus the files added here. All text of
// the layer (TextLayout) uses these fonts. Every call is thread-safe (one process-wide text lock).
class Fonts {
public:
    // Adds one font file for the rest of the process. Returns its family names (empty when the
    // file is no font fontconfig can read, or cannot be opened).
    static std::vector<std::string> addFontFile(const std::string& path);
    // Adds every font file in a folder and its subfolders; false when it is no readable folder.
    static bool addFontFolder(const std::string& path);
    // True when a font of that family (fontconfig's case-insensitive match) is installed or added.
    static bool hasFamily(const std::string& family);
    // The family itself when hasFamily, else fallbackFamily().
    static std::string resolveFamily(const std::string& family);
    // The family fontconfig gives for "sans-serif" (with fonts-dejavu-core: "DejaVu Sans").
    static std::string fallbackFamily();
    // Grows whenever fonts are added: what was measured with an older value may have changed.
    static uint64_t generation();
};

}  // namespace platform::graphics
