#pragma once
// The image library qvImageSdk, loaded by name at run time, and the record that holds its 47
// functions. The function types below are the library's C interface: the library declares its
// exports with them, so the binder and the library cannot drift apart.
//
// Conventions of the interface:
// - x, y, width and height of label items are millimetres (float).
// - Grey pixel buffers hold width x height bytes, row after row, top row first, 255 white.
// - Every returned text or buffer belongs to the library; the caller copies it and gives it
//   back with freeImageData.
// - status points to the caller's whole ImageSdkStatus record (set to {0, "No error!"}); the
//   library may set its code and its text.
#include <string>

#include "platform/DynamicLibrary.h"
#include "src/control/ImageSdkStatus.h"

extern "C" {

using ThresholdImageTransferFn = char*(const char* base64Image, int threshold, ImageSdkStatus* status);
using ThresholdImageProcessFn = unsigned char*(const unsigned char* grey, int width, int height, int threshold,
                                               ImageSdkStatus* status);
using GetImageSizeFn = int(const char* base64Image, int* height, int* width);
using GetPrinterImageSizeFn = int(float widthMm, float heightMm, float dotsPerMm, int* width, int* height);
using GradientImageProcessFn = unsigned char*(const unsigned char* grey, int width, int height, ImageSdkStatus* status);
using GradientImageTransferFn = char*(const char* base64Image, ImageSdkStatus* status);
using ImageDataProcessFn = unsigned char*(const unsigned char* grey, int width, int height, int processingType,
                                          float processingValue, ImageSdkStatus* status);
using ImageProcessFn = char*(const char* base64Image, int processingType, float processingValue, ImageSdkStatus* status);
using ImageCropFn = unsigned char*(const unsigned char* grey, int width, int height, const int crop[4], int* outWidth,
                                   int* outHeight, ImageSdkStatus* status);
using ImageMarginProFn = unsigned char*(const unsigned char* grey, int width, int height, const int margin[4],
                                        ImageSdkStatus* status);
using ThresholdImageDataFn = unsigned char*(const char* base64Image, int threshold, int* width, int* height,
                                            ImageSdkStatus* status);
using GradientImageDataFn = unsigned char*(const char* base64Image, int* width, int* height, ImageSdkStatus* status);
using FreeImageDataFn = void(void* data);
using DrawBitmapFn = unsigned char*(const char* base64Image, int orientation, int pageWidth, int pageHeight, int* width,
                                    int* height, ImageSdkStatus* status);
using ImageConvertToBitmapFileFn = int(const char* base64Image, const char* filePath, ImageSdkStatus* status);
using GeneratePrintPreviewImageFn = char*(const char* labelJson, float displayScale, float dotsPerMm, int option,
                                          ImageSdkStatus* status);
using GeneratePrintDataFn = unsigned char*(const char* printData, const char* jobParameters, int* width, int* height,
                                           ImageSdkStatus* status);
// Item previews: text, time, serial number and table take a display scale and the printer's dots
// per millimetre; the others a display scale only. The item's box in millimetres comes back in
// width, height, x and y.
using ItemPreviewFn = char*(const char* itemJson, float displayScale, float dotsPerMm, float* width, float* height,
                            float* x, float* y, int* error);
using BarcodePreviewFn = char*(const char* itemJson, float displayScale, float* fontSize, float* width, float* height,
                               float* x, float* y, int* error);
using ShapePreviewFn = char*(const char* itemJson, float displayScale, float* width, float* height, float* x, float* y,
                             int* error);
using CodeFormatCheckFn = int(int codeType, const char* text);
using MmToPixelFn = int(float mm, float dotsPerMm);
using PixelToMmFn = float(int pixels, float dotsPerMm);
using GetDisplayMultipleFn = float(float labelWidthMm, int displayWidthPixels);
using MmToInchFn = float(float mm);
using InchToMmFn = float(float inch);
using InitImageProcessingFn = void(const char* fontPath);
using InitImageProcessingDefaultFn = int(const char* fontPath, const char* fontDir, ImageSdkStatus* status);
using ImageDataConvertToBitmapFileFn = int(const unsigned char* grey, int width, int height, const char* filePath,
                                           ImageSdkStatus* status);
using FindCharInFontFileFn = int(const char* fontPath, const char* text);
using GetVersionFn = char*(void);
using IsLogInfoFn = void(bool enable);
using InitDrawingBoardFn = int(float width, float height, int rotate, const char* fontPath);
using DrawLableTextFn = int(float x, float y, float width, float height, const char* value, const char* fontFamily,
                            float fontSize, int rotate, int textAlignHorizonral, int textAlignVertical, int lineMode,
                            float letterSpacing, float lineSpacing, const bool fontStyle[4]);
using DrawLableBarCodeFn = int(float x, float y, float width, float height, int codeType, const char* value,
                               float fontSize, int rotate, float textHeight, int textPosition);
using DrawLableQrCodeFn = int(float x, float y, float width, float height, const char* value, int codeType, int rotate);
using DrawLableLineFn = int(float x, float y, float width, float height, int rotate, int lineType,
                            const float dashwidth[2]);
using DrawLableGraphFn = int(float x, float y, float width, float height, int graphType, int rotate,
                             float cornerRadius, float lineWidth, int lineType, const float dashwidth[2]);
using DrawLableImageFn = int(const char* imageData, float x, float y, float width, float height, int rotate,
                             int imageProcessingType, float imageProcessingValue);
using GenerateLableJsonFn = char*(int* length);

}  // extern "C"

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
// library's Windows name; tests point it at another file.
bool bindImageSdk(ImageSdkFunctions& record, const std::string& libraryName = kImageSdkLibraryName);

// The exported names in bind order (kImageSdkFunctionCount of them).
const char* const* imageSdkBindOrder();
