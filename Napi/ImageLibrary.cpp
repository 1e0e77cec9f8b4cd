/*
 * Keeps one static function table that loadImageLibrary fills and unloadImageLibrary releases,
 * doing nothing if no library is loaded.
 */
#include "Napi/ImageLibrary.h"

#include "platform/Console.h"

ImageSdkFunctions ImageLibrary::s_functions;

void ImageLibrary::loadImageLibrary() { bindImageSdk(s_functions, kImageSdkLibraryName, "imageConvertToBitmapFile"); }

void ImageLibrary::unloadImageLibrary() {
    if (!s_functions.module.loaded()) return;
    if (!s_functions.module.unload()) platform::Console::line("unload qvImageSdk.dll error.");
}
