#pragma once
#include <optional>
#include <string>

#include "src/control/ImageSdkFunctions.h"

// The library's own binding of the image library qvImageSdk (the record g_imageSdk): created by
// initImage, released by uninitImage, read by page rendering and the font set-up.
//
// Threads: init and uninit run on the host's start-up and shut-down thread; current() may be
// read from any thread, but the record must not be released while a page is rendered.
class ImageLibrary {
public:
    // Binds a new record and makes it current whatever the binder's result (a partial binding
    // keeps the members bound before the missing name). The earlier record, if any, is released.
    // libraryName is the library's Windows name; tests point it at a file.
    static bool init(const std::string& libraryName = kImageSdkLibraryName);
    // Unloads the library module and releases the record; nothing when no record is current.
    static void uninit();
    // The current record (g_imageSdk), or null.
    static ImageSdkFunctions* current();
    // The record when the functions page rendering needs are bound, else null.
    static ImageSdkFunctions* forRendering();

    // The library's font set-up. A null folder means the "font" folder beside the host program.
    // Without a bound library the status tells so and nothing else happens.
    static void initProcessing(const char* fontFamilyPath, const char* defaultFontDir, ImageSdkStatus* status);
    // The "font" folder beside the program at exePath: cut at the last "\" (else the last "/")
    // and add the font folder with that separator; none when the path holds neither.
    static std::optional<std::string> defaultFontFolder(const std::string& exePath);
};
