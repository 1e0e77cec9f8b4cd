#pragma once
// The image library qvImageSdk, loaded by name at run time, and the record that holds its 47
// functions. The function types are the library's own, from its public header.
#include <string>

#include "platform/DynamicLibrary.h"
#include "standins/qvImageSdk/qvImageSdkApi.h"

// The loaded library and its functions, in the library's fixed member order. Members the binder
// did not reach stay null.
struct ImageSdkFunctions {
    platform::DynamicLibrary module;
    ThresholdImageTransferFn* thresholdImageTransfer = nullptr;
    ThresholdImageProcessFn* thresholdImageProcess = nullptr;
    GetImageSizeFn* getImageSize = nullptr;
    GetPrinterImageSizeFn* getPrinterImageSize = nullptr;
    GradientImageProcessFn* gradientImageProcess = nullptr;
    GradientImageTransferFn* gradientImageTransfer = nullptr;
    ImageDataProcessFn* imageDataProcess = nullptr;
    ImageProcessFn* imageProcess = nullptr;
    ImageCropFn* imageCrop = nullptr;
    ImageMarginProFn* imageMarginPro = nullptr;
    ThresholdImageDataFn* thresholdImageData = nullptr;
    GradientImageDataFn* gradientImageData = nullptr;
    FreeImageDataFn* freeImageData = nullptr;
    DrawBitmapFn* drawBitmap = nullptr;
    ImageConvertToBitmapFileFn* imageConvertToBitmapFile = nullptr;
    GeneratePrintPreviewImageFn* generatePrintPreviewImage = nullptr;
    GeneratePrintDataFn* generatePrintData = nullptr;
    ItemPreviewFn* generateTextPreviewImage = nullptr;
    ItemPreviewFn* generateTimePreviewImage = nullptr;
    ItemPreviewFn* generateSerialNumberPreviewImage = nullptr;
    BarcodePreviewFn* generateBarcodePreviewImage = nullptr;
    ShapePreviewFn* generateQrCodePreviewImage = nullptr;
    ShapePreviewFn* generateLinePreviewImage = nullptr;
    ShapePreviewFn* generateGraphPreviewImage = nullptr;
    ShapePreviewFn* generateImagePreviewImage = nullptr;
    ItemPreviewFn* generateTablePreviewImage = nullptr;
    CodeFormatCheckFn* barcodeFormatCheck = nullptr;
    CodeFormatCheckFn* qrcodeFormatCheck = nullptr;
    MmToPixelFn* mmToPixel = nullptr;
    PixelToMmFn* pixelToMm = nullptr;
    GetDisplayMultipleFn* getDisplayMultiple = nullptr;
    MmToInchFn* mmToInch = nullptr;
    InchToMmFn* inchToMm = nullptr;
    InitImageProcessingFn* initImageProcessing = nullptr;
    InitImageProcessingDefaultFn* initImageProcessingDefault = nullptr;
    ImageDataConvertToBitmapFileFn* imageDataConvertToBitmapFile = nullptr;
    FindCharInFontFileFn* findCharInFontFile = nullptr;
    GetVersionFn* getVersion = nullptr;
    IsLogInfoFn* isLogInfo = nullptr;
    InitDrawingBoardFn* InitDrawingBoard = nullptr;
    DrawLableTextFn* DrawLableText = nullptr;
    DrawLableBarCodeFn* DrawLableBarCode = nullptr;
    DrawLableQrCodeFn* DrawLableQrCode = nullptr;
    DrawLableLineFn* DrawLableLine = nullptr;
    DrawLableGraphFn* DrawLableGraph = nullptr;
    DrawLableImageFn* DrawLableImage = nullptr;
    GenerateLableJsonFn* GenerateLableJson = nullptr;
};

// The library's Windows name.
inline constexpr const char* kImageSdkLibraryName = "qvImageSdk.dll";
inline constexpr int kImageSdkFunctionCount = 47;

// Loads the library into record.module and binds its functions in the fixed bind order. On a
// load failure writes "load qvImageSdk error!..."; at the first name the library lacks writes
// "get <name> API error!" and stops: the members bound before keep their pointers and the
// module stays loaded (the caller releases it). True when all 47 are bound. libraryName is the
// library's Windows name; tests point it at another file. A missing quietName stops the binding
// without its line (the Node add-on's rule for imageConvertToBitmapFile).
bool bindImageSdk(ImageSdkFunctions& record, const std::string& libraryName = kImageSdkLibraryName,
                  const char* quietName = nullptr);

// The exported names in bind order (kImageSdkFunctionCount of them).
const char* const* imageSdkBindOrder();
