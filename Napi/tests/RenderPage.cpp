// Writes the grey page the image library renders for a label and job parameters, as the printer
// library's binder reaches it: "<width> <height> <Base64 of width x height bytes>".
#include <cstdio>
#include <cstring>

#include "src/control/ImageSdkFunctions.h"
#include "src/printer/Base64.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    ImageSdkFunctions sdk;
    if (!bindImageSdk(sdk)) return 1;
    int width = 0, height = 0;
    ImageSdkStatus status{};
    unsigned char* page = sdk.generatePrintData(argv[1], argv[2], &width, &height, &status);
    if (!page) return 1;
    std::printf("%d %d %s\n", width, height, encodeBase64Line(page, size_t(width) * height).c_str());
    sdk.freeImageData(page);
    return 0;
}
