/*
 * Fills a record of function pointers from a library loaded at run time, driven by one constant
 * table that pairs each exported name with a function storing its address. The binder loads the
 * module, then walks the table from the top and stops at the first name that does not resolve. The
 * list of names handed to callers is built from the same table at compile time, so it cannot drift
 * from the order the binder follows.
 */
#include "src/control/ImageSdkFunctions.h"

#include <string_view>
#include <type_traits>

#include "platform/Console.h"

namespace {

using Assign = void (*)(ImageSdkFunctions&, void*);

// Instantiated once for each member, which gives every instance the same plain signature although
// the members have different function types. That is what lets a single table hold them all as
// Assign pointers.
template <auto Member>
void assign(ImageSdkFunctions& record, void* address) {
    using Pointer = std::remove_reference_t<decltype(record.*Member)>;
    // The pointer type comes from the member's declaration alone, so that declaration has to match
    // the signature the library exports; a lookup by name cannot check it.
    record.*Member = reinterpret_cast<Pointer>(address);
}

// One row of the table: the exported name to look up and the instance that stores its address. The
// two are paired by hand, so a row naming one function and assigning another would still compile
// whenever the member exists.
struct BindStep {
    const char* name;
    Assign assign;
};

// The bind order differs from the member order: it is the order the library's users have
// always resolved the names in, and the first missing name decides what stays bound.
constexpr BindStep kBindSteps[] = {
    {"thresholdImageTransfer", &assign<&ImageSdkFunctions::thresholdImageTransfer>},
    {"thresholdImageProcess", &assign<&ImageSdkFunctions::thresholdImageProcess>},
    {"thresholdImageData", &assign<&ImageSdkFunctions::thresholdImageData>},
    {"getImageSize", &assign<&ImageSdkFunctions::getImageSize>},
    {"getPrinterImageSize", &assign<&ImageSdkFunctions::getPrinterImageSize>},
    {"gradientImageProcess", &assign<&ImageSdkFunctions::gradientImageProcess>},
    {"gradientImageTransfer", &assign<&ImageSdkFunctions::gradientImageTransfer>},
    {"gradientImageData", &assign<&ImageSdkFunctions::gradientImageData>},
    {"imageDataProcess", &assign<&ImageSdkFunctions::imageDataProcess>},
    {"imageProcess", &assign<&ImageSdkFunctions::imageProcess>},
    {"imageCrop", &assign<&ImageSdkFunctions::imageCrop>},
    {"imageMarginPro", &assign<&ImageSdkFunctions::imageMarginPro>},
    {"freeImageData", &assign<&ImageSdkFunctions::freeImageData>},
    {"drawBitmap", &assign<&ImageSdkFunctions::drawBitmap>},
    {"imageConvertToBitmapFile", &assign<&ImageSdkFunctions::imageConvertToBitmapFile>},
    {"generatePrintPreviewImage", &assign<&ImageSdkFunctions::generatePrintPreviewImage>},
    {"generatePrintData", &assign<&ImageSdkFunctions::generatePrintData>},
    {"generateTextPreviewImage", &assign<&ImageSdkFunctions::generateTextPreviewImage>},
    {"generateTimePreviewImage", &assign<&ImageSdkFunctions::generateTimePreviewImage>},
    {"generateSerialNumberPreviewImage", &assign<&ImageSdkFunctions::generateSerialNumberPreviewImage>},
    {"generateBarcodePreviewImage", &assign<&ImageSdkFunctions::generateBarcodePreviewImage>},
    {"generateQrCodePreviewImage", &assign<&ImageSdkFunctions::generateQrCodePreviewImage>},
    {"generateLinePreviewImage", &assign<&ImageSdkFunctions::generateLinePreviewImage>},
    {"generateGraphPreviewImage", &assign<&ImageSdkFunctions::generateGraphPreviewImage>},
    {"generateImagePreviewImage", &assign<&ImageSdkFunctions::generateImagePreviewImage>},
    {"generateTablePreviewImage", &assign<&ImageSdkFunctions::generateTablePreviewImage>},
    {"mmToPixel", &assign<&ImageSdkFunctions::mmToPixel>},
    {"pixelToMm", &assign<&ImageSdkFunctions::pixelToMm>},
    {"getDisplayMultiple", &assign<&ImageSdkFunctions::getDisplayMultiple>},
    {"mmToInch", &assign<&ImageSdkFunctions::mmToInch>},
    {"inchToMm", &assign<&ImageSdkFunctions::inchToMm>},
    {"initImageProcessing", &assign<&ImageSdkFunctions::initImageProcessing>},
    {"initImageProcessingDefault", &assign<&ImageSdkFunctions::initImageProcessingDefault>},
    {"imageDataConvertToBitmapFile", &assign<&ImageSdkFunctions::imageDataConvertToBitmapFile>},
    {"findCharInFontFile", &assign<&ImageSdkFunctions::findCharInFontFile>},
    {"barcodeFormatCheck", &assign<&ImageSdkFunctions::barcodeFormatCheck>},
    {"qrcodeFormatCheck", &assign<&ImageSdkFunctions::qrcodeFormatCheck>},
    {"getVersion", &assign<&ImageSdkFunctions::getVersion>},
    {"isLogInfo", &assign<&ImageSdkFunctions::isLogInfo>},
    {"InitDrawingBoard", &assign<&ImageSdkFunctions::InitDrawingBoard>},
    {"DrawLableText", &assign<&ImageSdkFunctions::DrawLableText>},
    {"DrawLableBarCode", &assign<&ImageSdkFunctions::DrawLableBarCode>},
    {"DrawLableQrCode", &assign<&ImageSdkFunctions::DrawLableQrCode>},
    {"DrawLableLine", &assign<&ImageSdkFunctions::DrawLableLine>},
    {"DrawLableGraph", &assign<&ImageSdkFunctions::DrawLableGraph>},
    {"DrawLableImage", &assign<&ImageSdkFunctions::DrawLableImage>},
    {"GenerateLableJson", &assign<&ImageSdkFunctions::GenerateLableJson>},
};
// Ties the table's length to the constant that sizes the names array and bounds its loop. A new
// function needs its member, its row and a higher count together, or the build stops here.
static_assert(std::size(kBindSteps) == kImageSdkFunctionCount);

// Copies the names out of the table into a contiguous array, as callers get a plain pointer and
// cannot see the rows. Index 2 holds "thresholdImageData", although that member stands eleventh in
// the record.
struct BindOrderNames {
    const char* names[kImageSdkFunctionCount];
    constexpr BindOrderNames() : names{} {
        for (int i = 0; i < kImageSdkFunctionCount; ++i) names[i] = kBindSteps[i].name;
    }
};
// Being constexpr at namespace scope, the array exists for the whole program run, so the pointer
// returned below stays valid and callers do not free it.
constexpr BindOrderNames kBindOrderNames;

}  // namespace

const char* const* imageSdkBindOrder() { return kBindOrderNames.names; }

// Expects a fresh record, since members are written only as their names resolve and none is
// cleared first. If getImageSize, the fourth row, is missing, the three members before it are set,
// the other 44 keep their null and the result is false.
bool bindImageSdk(ImageSdkFunctions& record, const std::string& libraryName, const char* quietName) {
    if (!record.module.load(libraryName)) {
        platform::Console::line("load qvImageSdk error!...");
        return false;
    }
    for (const BindStep& step : kBindSteps) {
        void* address = record.module.symbol(step.name);
        if (!address) {
            // Compares the text and not the pointers, so a caller may pass its own copy of the
            // name. A null quietName silences nothing.
            if (!quietName || std::string_view(quietName) != step.name)
                platform::Console::line(std::string("get ") + step.name + " API error!");
            return false;
        }
        step.assign(record, address);
    }
    return true;
}
