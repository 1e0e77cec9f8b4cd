#pragma once
#include <string>

// The library's fonts: initImageProcessingDefault adds a font folder and a font file to the
// graphics layer's fonts; the file's family becomes the family of text items that name none.
// Thread-safe.
class FontSetup {
public:
    // A relative font file is looked for in the folder; a font "file" that is a folder is added
    // as one. A folder that does not exist is passed over (the default folder beside the program
    // often has none); a font file that is given and cannot be read throws ImageError
    // (BadArgument).
    static void init(const std::string& fontPath, const std::string& fontDir);
    // The family for a text item: its own when it names one, else the family of the file given
    // to init, else empty (the layer's sans-serif face).
    static std::string familyFor(const std::string& requested);
};
