// Pages and previews: print data for the printer, preview pictures for the screen.
#include "ExportCall.h"
#include "JsonFields.h"
#include "LabelRenderer.h"
#include "PageRenderer.h"
#include "PictureCodec.h"
#include "qvImageSdk.h"

namespace {

constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);

// Items whose drawing has not arrived yet have no preview either.
char* notServedPreview(int* error, float* values[4]) {
    for (int i = 0; i < 4; ++i)
        if (values[i]) *values[i] = 0;
    if (error) *error = static_cast<int>(ImageCode::NotServed);
    return nullptr;
}

}  // namespace

extern "C" {

unsigned char* generatePrintData(const char* printData, const char* jobParameters, int* width, int* height,
                                 ImageSdkStatus* status) {
    if (width) *width = 0;
    if (height) *height = 0;
    return ExportCall::run(ExportCall::toStatus(status), static_cast<unsigned char*>(nullptr), [&] {
        const GreyImage page = PageRenderer::render(ExportCall::textArgument(printData, "print data"),
                                                    ExportCall::textArgument(jobParameters, "job parameters"));
        return ExportCall::copyPixels(page, width, height);
    });
}

char* generatePrintPreviewImage(const char* labelJson, float displayScale, float dotsPerMm, int /*option*/,
                                ImageSdkStatus* status) {
    return ExportCall::run(ExportCall::toStatus(status), static_cast<char*>(nullptr), [&] {
        const std::string printData = ExportCall::textArgument(labelJson, "label");
        LabelCanvas canvas;
        const double printerDots = dotsPerMm > 0 ? dotsPerMm : 8.0;
        canvas.dotsPerMm = displayScale > 0 ? displayScale : printerDots;
        if (canvas.dotsPerMm > 100) throw ImageError(ImageCode::BadArgument, "display scale beyond 100 pixels per mm");
        if (LabelRenderer::isLabelJson(printData)) {
            LabelRenderer::labelSize(JsonFields::parse(printData, "label", kBadLabel), canvas.widthMm, canvas.heightMm);
        } else {  // a bare picture prints one dot per pixel
            const GreyImage picture = PictureCodec::decodeBase64(printData);
            canvas.widthMm = picture.width() / printerDots;
            canvas.heightMm = picture.height() / printerDots;
        }
        return ExportCall::copyPngText(LabelRenderer::render(printData, canvas));
    });
}

char* generateImagePreviewImage(const char* itemJson, float displayScale, float* width, float* height, float* x,
                                float* y, int* error) {
    float* values[4] = {width, height, x, y};
    for (float* v : values)
        if (v) *v = 0;
    return ExportCall::run(ExportCall::toCode(error), static_cast<char*>(nullptr), [&] {
        const Json::Value item = JsonFields::parse(ExportCall::textArgument(itemJson, "item"), "item", kBadLabel);
        const double scale = displayScale > 0 ? displayScale : 8.0;
        if (scale > 100) throw ImageError(ImageCode::BadArgument, "display scale beyond 100 pixels per mm");
        int px = 0, py = 0;
        const GreyImage picture = LabelRenderer::renderImageItem(item, scale, "item", px, py);
        if (width) *width = static_cast<float>(picture.width() / scale);
        if (height) *height = static_cast<float>(picture.height() / scale);
        if (x) *x = static_cast<float>(JsonFields::number(item, "x", 0, "item", kBadLabel));
        if (y) *y = static_cast<float>(JsonFields::number(item, "y", 0, "item", kBadLabel));
        return ExportCall::copyPngText(picture);
    });
}

char* generateTextPreviewImage(const char*, float, float, float* width, float* height, float* x, float* y, int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateTimePreviewImage(const char*, float, float, float* width, float* height, float* x, float* y, int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateSerialNumberPreviewImage(const char*, float, float, float* width, float* height, float* x, float* y,
                                       int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateTablePreviewImage(const char*, float, float, float* width, float* height, float* x, float* y,
                                int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateBarcodePreviewImage(const char*, float, float* fontSize, float* width, float* height, float* x, float* y,
                                  int* error) {
    if (fontSize) *fontSize = 0;
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateQrCodePreviewImage(const char*, float, float* width, float* height, float* x, float* y, int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateLinePreviewImage(const char*, float, float* width, float* height, float* x, float* y, int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

char* generateGraphPreviewImage(const char*, float, float* width, float* height, float* x, float* y, int* error) {
    float* values[4] = {width, height, x, y};
    return notServedPreview(error, values);
}

}  // extern "C"
