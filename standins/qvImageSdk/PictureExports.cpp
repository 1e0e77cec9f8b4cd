// Pictures and pixel buffers: sizes, tones, crops, margins and files.
#include <cstdlib>
#include <fstream>

#include "ExportCall.h"
#include "PictureCodec.h"
#include "PictureTone.h"
#include "Units.h"
#include "qvImageSdk.h"

namespace {

// Shared entry for the exports that take Base64 text. It throws on bad input, so it is called
// inside the function given to ExportCall::run.
GreyImage pictureArgument(const char* base64Image) {
    return PictureCodec::decodeBase64(ExportCall::textArgument(base64Image, "picture"));
}

// Only ASCII capitals are folded, independent of the locale, so "LABEL.PNG" counts as PNG. Paths
// under four characters are turned away first, because size() - 4 would wrap round.
bool endsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".png";
}

// A ".png" path gets a PNG file, any other path a BMP file.
int writeFile(const GreyImage& image, const char* filePath) {
    // The path is checked and the picture encoded before the file is opened. Opening truncates, so
    // in the other order a failed encode would wipe an existing file.
    const std::string path = ExportCall::textArgument(filePath, "file path");
    const std::vector<uint8_t> bytes = endsWithPng(path) ? PictureCodec::png(image) : PictureCodec::bmp(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers the open, the write and the flush, since a stream that failed earlier stays
    // failed. Without the flush, an error on buffered bytes would first show in the destructor,
    // where it is lost.
    if (!file.flush()) throw ImageError(ImageCode::FileError, "cannot write " + path);
    return 0;
}

}  // namespace

extern "C" {

// Uses free, so the pointer must come from the malloc family, not from new. Null does nothing.
void freeImageData(void* data) { std::free(data); }

// Height comes before width here, the reverse of getPrinterImageSize. Both outputs are zeroed
// before decoding, so a picture that cannot be read leaves 0 x 0 and not stale values. Either
// pointer may be null if the caller wants only one side.
int getImageSize(const char* base64Image, int* height, int* width) {
    if (height) *height = 0;
    if (width) *width = 0;
    return ExportCall::run(ExportCall::toCode(nullptr), -1, [&] {
        const GreyImage picture = pictureArgument(base64Image);
        if (height) *height = picture.height();
        if (width) *width = picture.width();
        return 0;
    });
}

// Works without ExportCall::run, as it only checks and converts. NaN fails the negated comparisons
// like zero or a negative size does, and on -1 neither output has been written.
int getPrinterImageSize(float widthMm, float heightMm, float dotsPerMm, int* width, int* height) {
    if (!width || !height || !(widthMm > 0) || !(heightMm > 0) || !(dotsPerMm > 0)) return -1;
    *width = Units::dots(widthMm, dotsPerMm);
    *height = Units::dots(heightMm, dotsPerMm);
    return 0;
}

// Base64 picture in, PNG text out. The work runs on a decoded copy, so the caller's text stays as
// it was.
char* thresholdImageTransfer(const char* base64Image, int threshold, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<char*>(nullptr), [&] {
        GreyImage picture = pictureArgument(base64Image);
        PictureTone::threshold(picture, threshold);
        return ExportCall::copyPngText(picture);
    });
}

// Raw pixels in and out. Thresholding keeps the size, so the caller already knows the result's
// width and height and copyPixels gets null for both.
unsigned char* thresholdImageProcess(const unsigned char* grey, int width, int height, int threshold,
                                     ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        GreyImage image = ExportCall::pixelsArgument(grey, width, height);
        PictureTone::threshold(image, threshold);
        return ExportCall::copyPixels(image, nullptr, nullptr);
    });
}

// Unlike the raw pixel variant, this one reports width and height, because the caller cannot know
// them before the Base64 picture is decoded.
unsigned char* thresholdImageData(const char* base64Image, int threshold, int* width, int* height,
                                  ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        GreyImage picture = pictureArgument(base64Image);
        PictureTone::threshold(picture, threshold);
        return ExportCall::copyPixels(picture, width, height);
    });
}

// Dithers a GreyImage built from the caller's pixels and returns the result in a separate buffer
// of the same size.
unsigned char* gradientImageProcess(const unsigned char* grey, int width, int height, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        GreyImage image = ExportCall::pixelsArgument(grey, width, height);
        PictureTone::dither(image);
        return ExportCall::copyPixels(image, nullptr, nullptr);
    });
}

char* gradientImageTransfer(const char* base64Image, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<char*>(nullptr), [&] {
        GreyImage picture = pictureArgument(base64Image);
        PictureTone::dither(picture);
        return ExportCall::copyPngText(picture);
    });
}

// Returns one byte per pixel rather than PNG text, so width and height are needed to read the
// buffer.
unsigned char* gradientImageData(const char* base64Image, int* width, int* height, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        GreyImage picture = pictureArgument(base64Image);
        PictureTone::dither(picture);
        return ExportCall::copyPixels(picture, width, height);
    });
}

// The type is not checked against a list: 1 dithers, 2 returns the pixels unchanged, and anything
// else, such as 7, thresholds. The value matters only for thresholding and loses its fraction, so
// 128.7 acts as 128.
unsigned char* imageDataProcess(const unsigned char* grey, int width, int height, int processingType,
                                float processingValue, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        GreyImage image = ExportCall::pixelsArgument(grey, width, height);
        PictureTone::apply(image, processingType, processingValue);
        return ExportCall::copyPixels(image, nullptr, nullptr);
    });
}

// Follows the same type rules as imageDataProcess, but takes Base64 text and returns PNG text.
char* imageProcess(const char* base64Image, int processingType, float processingValue, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<char*>(nullptr), [&] {
        GreyImage picture = pictureArgument(base64Image);
        PictureTone::apply(picture, processingType, processingValue);
        return ExportCall::copyPngText(picture);
    });
}

unsigned char* imageCrop(const unsigned char* grey, int width, int height, const int crop[4], int* outWidth,
                         int* outHeight, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        // Tested inside the function so that the exception is raised under ExportCall::run and
        // does not leave through the C interface.
        if (!crop) throw ImageError(ImageCode::BadArgument, "no crop given");
        const GreyImage image = ExportCall::pixelsArgument(grey, width, height);
        // The four values run top, right, bottom, left. Cropping {5, 10, 5, 10} from 100 x 50
        // pixels leaves 80 x 40, which is why this export reports a size.
        return ExportCall::copyPixels(image.cropped(crop[0], crop[1], crop[2], crop[3]), outWidth, outHeight);
    });
}

unsigned char* imageMarginPro(const unsigned char* grey, int width, int height, const int margin[4],
                              ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        if (!margin) throw ImageError(ImageCode::BadArgument, "no margins given");
        GreyImage image = ExportCall::pixelsArgument(grey, width, height);
        // Margins only paint over the edges in the order top, right, bottom, left. The size stays
        // the same, so none is reported back.
        image.whitenBands(margin[0], margin[1], margin[2], margin[3]);
        return ExportCall::copyPixels(image, nullptr, nullptr);
    });
}

unsigned char* drawBitmap(const char* base64Image, int orientation, int pageWidth, int pageHeight, int* width,
                          int* height, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        if (pageWidth <= 0 || pageHeight <= 0)
            throw ImageError(ImageCode::BadArgument, "page width and height must be above 0");
        // The requested size is checked before the picture is decoded and scaled, so an excessive
        // page fails early.
        GreyImage::checkSize(pageWidth, pageHeight);
        // Page width and height describe the page before the turn. Asking for 400 x 240 at 90
        // degrees gives a 240 x 400 result, so the caller must use the reported size to read the
        // buffer.
        const GreyImage page = pictureArgument(base64Image).scaled(pageWidth, pageHeight).rotated(orientation);
        return ExportCall::copyPixels(page, width, height);
    });
}

// Returns 0 once the file is written; -1 is the result given to run for failures. The ending of
// the path decides between PNG and BMP.
int imageConvertToBitmapFile(const char* base64Image, const char* filePath, ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), -1,
                           [&] { return writeFile(pictureArgument(base64Image), filePath); });
}

// Pixel counterpart of imageConvertToBitmapFile, with the same choice of format and the same
// results.
int imageDataConvertToBitmapFile(const unsigned char* grey, int width, int height, const char* filePath,
                                 ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), -1,
                           [&] { return writeFile(ExportCall::pixelsArgument(grey, width, height), filePath); });
}

}  // extern "C"
