/*
 * Holds the process's one binding of the image library in an atomic pointer and swaps it as a
 * whole. Setting up and shutting down both exchange the pointer and release the record that comes
 * back, while page rendering and the font set-up load it and call through its function pointers. A
 * loaded pointer holds no reference, so a swap during a call would free the record in use.
 */
#include "src/control/ImageLibrary.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "platform/Console.h"
#include "unit/log/Log.h"

namespace {

std::atomic<ImageSdkFunctions*> g_imageSdk{nullptr};

void release(ImageSdkFunctions* record) {
    if (!record) return;
    if (record->module.loaded() && !record->module.unload()) platform::Console::line("unload qvImageSdk.dll error.");
    delete record;
}

}  // namespace

bool ImageLibrary::init(const std::string& libraryName) {
    auto* record = new (std::nothrow) ImageSdkFunctions();
    // When the allocation fails, the && skips the binding and the exchange below still runs, so
    // the earlier record goes and none is current.
    const bool bound = record && bindImageSdk(*record, libraryName);
    // A second initImage replaces the record; the old one would otherwise leak with its module.
    release(g_imageSdk.exchange(record));
    return bound;
}

void ImageLibrary::uninit() { release(g_imageSdk.exchange(nullptr)); }

ImageSdkFunctions* ImageLibrary::current() { return g_imageSdk.load(); }

ImageSdkFunctions* ImageLibrary::forRendering() {
    ImageSdkFunctions* lib = current();
    // A binding that stopped early can be current: one that ended at drawBitmap has freeImageData
    // but no generatePrintData, and gives null here.
    if (!lib || !lib->generatePrintData || !lib->freeImageData) return nullptr;
    return lib;
}

std::optional<std::string> ImageLibrary::defaultFontFolder(const std::string& exePath) {
    size_t cut = exePath.find_last_of('\\');
    char separator = '\\';
    if (cut == std::string::npos) {
        cut = exePath.find_last_of('/');
        separator = '/';
    }
    if (cut == std::string::npos) return std::nullopt;
    return exePath.substr(0, cut) + separator + "font";
}

void ImageLibrary::initProcessing(const char* fontFamilyPath, const char* defaultFontDir, ImageSdkStatus* status) {
    ImageSdkFunctions* lib = current();
    if (!lib || !lib->initImageProcessingDefault) {
        QV_LOG_ERROR << "initImageProcessing: qvImageSdk not loaded";
        if (status) {
            status->code = -1;
            std::snprintf(status->info, sizeof status->info, "%s", "qvImageSdk not loaded!");
        }
        return;
    }
    if (defaultFontDir) {
        lib->initImageProcessingDefault(fontFamilyPath, defaultFontDir, status);
        return;
    }
    const std::optional<std::string> folder = defaultFontFolder(platform::DynamicLibrary::programPath());
    // The folder's text lives in the local optional, so the pointer passed here is valid only
    // until this function returns.
    lib->initImageProcessingDefault(fontFamilyPath, folder ? folder->c_str() : nullptr, status);
}
