#pragma once
#include "src/control/ImageSdkFunctions.h"

// The image library as the add-on holds it: loaded and bound once when Node loads the add-on,
// released when the Node environment ends. Main thread only.
class ImageLibrary {
public:
    // Loads "qvImageSdk.dll" beside the add-on and binds its names in the printer library's
    // order; a missing name stops the binding with its "get <name> API error!" line (silently
    // for imageConvertToBitmapFile); "load qvImageSdk error!..." when it cannot be loaded.
    static void loadImageLibrary();
    // Releases the library; "unload qvImageSdk.dll error." when the loader refuses.
    static void unloadImageLibrary();
    static const ImageSdkFunctions& functions() { return s_functions; }

private:
    static ImageSdkFunctions s_functions;
};
