#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/control/ImageSdkFunctions.h"

// The built stand-in, bound by its Windows name from the output folder through the binder,
// as the SDK and the server bind it. Bound once per test program.
ImageSdkFunctions& imageSdk();
std::string outputFolder();

// One generatePrintData call, with the library's buffer copied and given back.
struct RenderedPage {
    unsigned char* raw = nullptr;  // as returned, before freeImageData
    int width = -1;
    int height = -1;
    ImageSdkStatus status{};
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};
RenderedPage renderPage(const std::string& printData, const std::string& jobParameters);

// Job parameters as the SDK hands them over.
std::string jobText(double widthMm, double heightMm, double dotsPerMm, int orientation,
                    const std::string& margin = "[0,0,0,0]", const std::string& crop = "[0,0,0,0]");
