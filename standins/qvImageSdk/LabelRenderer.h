#pragma once
#include <string>

#include <json/json.h>

#include "GreyImage.h"

// Where and how finely a label is drawn.
struct LabelCanvas {
    double widthMm = 0;
    double heightMm = 0;
    double dotsPerMm = 8.0;
    int offsetX = 0;  // dots the whole label moves right
    int offsetY = 0;  // dots the whole label moves down
    bool antialias = false;  // smoothed edges (previews); printer pages are single-bit
};

// Draws a label (the label JSON of README.md, or a bare Base64 picture that fills the label)
// into a grey page of canvas size: pictures, text, lines, shapes, bar codes and QR codes.
class LabelRenderer {
public:
    // Throws ImageError: BadLabel for a label it cannot read or an item it cannot draw (naming
    // the item), BadPicture for a picture.
    static GreyImage render(const std::string& printData, const LabelCanvas& canvas);
    // True when the print data is label JSON rather than a bare picture.
    static bool isLabelJson(const std::string& printData);
    // The label's own size in millimetres from its "width" and "height"; throws BadLabel when
    // they are missing or not above 0.
    static void labelSize(const Json::Value& label, double& widthMm, double& heightMm);
    // One image item drawn alone: its picture toned, turned and scaled to its box; x and y get
    // the box's corner in dots.
    static GreyImage renderImageItem(const Json::Value& item, double dotsPerMm, const std::string& where, int& x,
                                     int& y);
    // Draws the items of a label onto page.
    static void drawItems(GreyImage& page, const Json::Value& label, const LabelCanvas& canvas);
};
