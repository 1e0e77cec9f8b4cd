/*
 * Turns two strings into one grey page in a fixed sequence: read the parameters, draw, turn,
 * whiten, crop. The job parameters used here are read before LabelRenderer runs, so a parameter
 * refused by these checks costs no drawing work. Size, density and offsets travel to LabelRenderer
 * in a LabelCanvas, while orientation, margins and crop act on the finished pixels.
 */
#include "PageRenderer.h"

#include "ImageError.h"
#include "JsonFields.h"
#include "LabelRenderer.h"

namespace {

constexpr int kBadJob = static_cast<int>(ImageCode::BadJobParameters);
const std::string kWhere = "job parameters";

[[noreturn]] void fail(const std::string& text) { throw ImageError(ImageCode::BadJobParameters, kWhere + ": " + text); }

}  // namespace

GreyImage PageRenderer::render(const std::string& printData, const std::string& jobParameters) {
    const Json::Value job = JsonFields::parse(jobParameters, "job parameters", kBadJob);
    const Json::Value& p = job["printerImageProcessingInfo"];
    // A const lookup of an absent key yields a null value in JsonCpp, so this one test covers both
    // a missing member and one of the wrong type.
    if (!p.isObject()) fail("\"printerImageProcessingInfo\" is missing");

    LabelCanvas canvas;
    canvas.widthMm = JsonFields::number(p, "width", 0, kWhere, kBadJob);
    canvas.heightMm = JsonFields::number(p, "height", 0, kWhere, kBadJob);
    // The negated comparisons also refuse NaN, and an absent member arrives here as 0.
    if (!(canvas.widthMm > 0) || !(canvas.heightMm > 0))
        fail("\"width\" and \"height\" (millimetres) must be above 0");
    canvas.dotsPerMm = JsonFields::number(p, "printMultiple", 8.0, kWhere, kBadJob);
    // At the default of 8, a label 50 mm wide comes to 400 dots.
    if (!(canvas.dotsPerMm > 0) || canvas.dotsPerMm > 100) fail("\"printMultiple\" must lie in (0, 100] dots per mm");
    canvas.offsetX = JsonFields::integer(p, "horizontalOffset", 0, kWhere, kBadJob);
    canvas.offsetY = JsonFields::integer(p, "verticalOffset", 0, kWhere, kBadJob);
    const int orientation = JsonFields::integer(p, "orientation", 0, kWhere, kBadJob);
    if (orientation != 0 && orientation != 90 && orientation != 180 && orientation != 270)
        fail("\"orientation\" must be 0, 90, 180 or 270");
    const int dataType = JsonFields::integer(p, "printDataType", 1, kWhere, kBadJob);
    if (dataType != 1) fail("\"printDataType\" " + std::to_string(dataType) + " is not served (only 1, grey pixels)");
    int margin[4], crop[4];
    JsonFields::four(p, "margin", margin, kWhere, kBadJob);
    JsonFields::four(p, "imageCrop", crop, kWhere, kBadJob);

    // Turning comes first because margins and crop refer to the turned page: a 400 x 240 label at
    // 90 degrees is 240 x 400 when they apply.
    GreyImage page = LabelRenderer::render(printData, canvas).rotated(orientation);
    // Both arrays run top, right, bottom, left on the turned page; margins count from the
    // uncropped edge, so a margin may cover the crop.
    page.whitenBands(margin[0], margin[1], margin[2], margin[3]);
    // With a top margin of 10 and a top crop of 4, six white rows remain; cropping before
    // whitening would leave ten.
    return page.cropped(crop[0], crop[1], crop[2], crop[3]);
}
