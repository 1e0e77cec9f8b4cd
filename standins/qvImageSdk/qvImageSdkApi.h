#pragma once
// The public interface of the image library qvImageSdk: its status record and the C types of its
// 47 exports. The library declares its exports with these types and the printer SDK's binder
// includes this header, so the two cannot drift apart.
//
// Conventions of the interface:
// - x, y, width and height of label items are millimetres (float).
// - Grey pixel buffers hold width x height bytes, row after row, top row first, 255 white.
// - Every returned text or buffer belongs to the library; the caller copies it and gives it
//   back with freeImageData.
// - status points to the caller's whole ImageSdkStatus record (set to {0, "No error!"}); the
//   library may set its code and its text.
#include <cstdint>

extern "C" {


// Status record passed to the image library and filled by it. Callers set it to
// {0, "No error!"} before a call; the library may replace both fields.
struct ImageSdkStatus {
    int32_t code;
    char info[256];  // zero-terminated; longer texts are cut
};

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
