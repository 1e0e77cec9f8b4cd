// Pages and previews: print data for the printer, preview pictures for the screen.
#include <algorithm>
#include <array>

#include "DrawingBoard.h"
#include "ExportCall.h"
#include "JsonFields.h"
#include "LabelRenderer.h"
#include "PageRenderer.h"
#include "PictureCodec.h"
#include "Units.h"
#include "qvImageSdk.h"

namespace {

// JsonFields takes its error code as an int.
constexpr int kBadLabel = static_cast<int>(ImageCode::BadLabel);

// Time, serial number and table items are not served, so neither are their previews.
char* notServedPreview(int* error, float* values[4]) {
    // Null outputs are skipped, so a caller may leave out values it does not want.
    for (int i = 0; i < 4; ++i)
        if (values[i]) *values[i] = 0;
    if (error) *error = static_cast<int>(ImageCode::NotServed);
    return nullptr;
}

}  // namespace

namespace {

// One item drawn alone on a label of its own box, at the display scale, smoothed; the box in
// millimetres comes back. A graph item is a rectangle or an ellipse by its "graphType" (as
// DrawLableGraph takes it) or its "type".
char* itemPreview(const char* itemJson, const char* kind, float displayScale, std::array<float*, 4> box, int* error) {
    // Zeroed before anything can fail, so after an error the caller reads 0 and not old values.
    for (float* v : box)
        if (v) *v = 0;
    return ExportCall::run(ExportCall::toCode(error), static_cast<char*>(nullptr), [&] {
        Json::Value item = JsonFields::parse(ExportCall::textArgument(itemJson, "item"), "item", kBadLabel);
        // Zero, negative and NaN scales all fail this comparison and fall back to 8 pixels per
        // millimetre.
        const double scale = displayScale > 0 ? displayScale : 8.0;
        if (scale > 100) throw ImageError(ImageCode::BadArgument, "display scale beyond 100 pixels per mm");
        if (std::string(kind) == "graph") {
            // A "type" in the item wins and goes to drawItems as it stands; "graphType" is read
            // only without one, and counts as 0 when missing.
            if (!item.isMember("type")) DrawingBoard::setGraphType(item, JsonFields::integer(item, "graphType", 0, "item", kBadLabel));
        } else {
            // Replaces whatever type the JSON carries, so the export called decides what is drawn.
            item["type"] = kind;
        }
        LabelCanvas canvas;
        canvas.dotsPerMm = scale;
        canvas.antialias = true;
        canvas.widthMm = JsonFields::number(item, "width", 0, "item", kBadLabel);
        canvas.heightMm = JsonFields::number(item, "height", 0, "item", kBadLabel);
        // Read before the next lines overwrite them: the item moves to the origin so that a page
        // of just its own size holds it, while the caller still gets the true position.
        const double xMm = JsonFields::number(item, "x", 0, "item", kBadLabel);
        const double yMm = JsonFields::number(item, "y", 0, "item", kBadLabel);
        item["x"] = 0;
        item["y"] = 0;
        // drawItems expects a label, so the item is wrapped in one; append turns the new "items"
        // member into an array.
        Json::Value label(Json::objectValue);
        label["items"].append(item);
        // A level line may have a height of 0, so each side gets at least one pixel. For that
        // reason drawItems is called directly: render refuses a label smaller than one dot.
        GreyImage page(std::max(1, Units::dots(canvas.widthMm, scale)), std::max(1, Units::dots(canvas.heightMm, scale)));
        LabelRenderer::drawItems(page, label, canvas);
        // These are the millimetres from the JSON, not the rounded page size, and they are stored
        // only once the drawing has succeeded.
        const float values[4] = {float(canvas.widthMm), float(canvas.heightMm), float(xMm), float(yMm)};
        for (int i = 0; i < 4; ++i)
            if (box[i]) *box[i] = values[i];
        return ExportCall::copyPngText(page);
    });
}

}  // namespace

extern "C" {

unsigned char* generatePrintData(const char* printData, const char* jobParameters, int* width, int* height,
                                 ImageSdkStatus* status) {
    // Set before the work starts, so a call that fails before copyPixels reports a 0 x 0 page.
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
        // Two resolutions are kept apart: canvas.dotsPerMm is the preview's pixel density, while
        // printerDots gives a bare picture its printed size and stands in when no display scale is
        // given.
        const double printerDots = dotsPerMm > 0 ? dotsPerMm : 8.0;
        canvas.dotsPerMm = displayScale > 0 ? displayScale : printerDots;
        canvas.antialias = true;
        // Tested on the scale finally chosen, so it also covers one taken from dotsPerMm.
        if (canvas.dotsPerMm > 100) throw ImageError(ImageCode::BadArgument, "display scale beyond 100 pixels per mm");
        if (LabelRenderer::isLabelJson(printData)) {
            LabelRenderer::labelSize(JsonFields::parse(printData, "label", kBadLabel), canvas.widthMm, canvas.heightMm);
        } else {  // a bare picture prints one dot per pixel
            const GreyImage picture = PictureCodec::decodeBase64(printData);
            // Printed size from pixels: 800 pixels at 8 dots per millimetre are 100 mm, which a
            // display scale of 4 shows 400 pixels wide.
            canvas.widthMm = picture.width() / printerDots;
            canvas.heightMm = picture.height() / printerDots;
        }
        // render takes the text and reads it again, so the parse or decode above serves only to
        // find the size.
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
        // renderImageItem needs somewhere to put the corner in dots, but the caller gets x and y
        // in millimetres from the JSON instead.
        int px = 0, py = 0;
        const GreyImage picture = LabelRenderer::renderImageItem(item, scale, "item", px, py);
        // Taken from the finished picture because an item without a size keeps its pixel size: 400
        // pixels at scale 8 come back as 50 mm.
        if (width) *width = static_cast<float>(picture.width() / scale);
        if (height) *height = static_cast<float>(picture.height() / scale);
        if (x) *x = static_cast<float>(JsonFields::number(item, "x", 0, "item", kBadLabel));
        if (y) *y = static_cast<float>(JsonFields::number(item, "y", 0, "item", kBadLabel));
        return ExportCall::copyPngText(picture);
    });
}

// The braces fill the box as width, height, x, y, the same order in which itemPreview writes its
// values.
char* generateTextPreviewImage(const char* itemJson, float displayScale, float, float* width, float* height, float* x,
                               float* y, int* error) {
    return itemPreview(itemJson, "text", displayScale, {width, height, x, y}, error);
}

// The item text is not looked at, so even a null or damaged item gives NotServed.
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

char* generateBarcodePreviewImage(const char* itemJson, float displayScale, float* fontSize, float* width,
                                  float* height, float* x, float* y, int* error) {
    // itemPreview knows only the four box values, so the font size is zeroed here.
    if (fontSize) *fontSize = 0;
    char* preview = itemPreview(itemJson, "barcode", displayScale, {width, height, x, y}, error);
    if (preview && fontSize) {
        const Json::Value item = JsonFields::parse(itemJson, "item", kBadLabel);
        *fontSize = static_cast<float>(JsonFields::number(item, "fontSize", 0, "item", kBadLabel));
    }
    return preview;
}

// The name passed on must match an entry of the item table in LabelRenderer.cpp, since drawItems
// looks it up there.
char* generateQrCodePreviewImage(const char* itemJson, float displayScale, float* width, float* height, float* x,
                                 float* y, int* error) {
    return itemPreview(itemJson, "qrcode", displayScale, {width, height, x, y}, error);
}

// A line with no height or width still gives a picture, thanks to the one-pixel minimum in
// itemPreview.
char* generateLinePreviewImage(const char* itemJson, float displayScale, float* width, float* height, float* x,
                               float* y, int* error) {
    return itemPreview(itemJson, "line", displayScale, {width, height, x, y}, error);
}

// "graph" is not an item type of its own; itemPreview settles the real type before drawing.
char* generateGraphPreviewImage(const char* itemJson, float displayScale, float* width, float* height, float* x,
                                float* y, int* error) {
    return itemPreview(itemJson, "graph", displayScale, {width, height, x, y}, error);
}

}  // extern "C"
