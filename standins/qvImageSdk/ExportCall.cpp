/*
 * Carries results and failures across the C interface. The report functions turn a code and text
 * into what the caller supplied, the copy functions put results into malloc memory that the caller
 * then owns, and the argument functions check raw pointers by throwing, which run turns into a
 * report.
 */
#include "ExportCall.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Base64.h"
#include "PictureCodec.h"

std::atomic<bool> ExportCall::logFailures{false};

void ExportCall::fail(const Report& report, int32_t code, const std::string& text) {
    if (logFailures) std::fprintf(stderr, "qvImageSdk: %s\n", text.c_str());
    report(code, text);
}

ExportCall::Report ExportCall::toStatus(ImageSdkStatus* status) {
    // The pointer is captured, not the record, so the record must outlive the report.
    return [status](int32_t code, const std::string& text) {
        if (!status) return;
        status->code = code;
        // One byte is kept back for the closing zero.
        const size_t n = std::min(text.size(), sizeof(status->info) - 1);
        std::memcpy(status->info, text.data(), n);
        status->info[n] = '\0';
    };
}

ExportCall::Report ExportCall::toCode(int* out) {
    return [out](int32_t code, const std::string&) {
        if (out) *out = code;
    };
}

unsigned char* ExportCall::copyPixels(const GreyImage& image, int* width, int* height) {
    const size_t size = image.pixels().size();
    // malloc may return null for a size of 0, which would look like running out of memory.
    auto* out = static_cast<unsigned char*>(std::malloc(size ? size : 1));
    if (!out) throw std::bad_alloc();
    if (size) std::memcpy(out, image.pixels().data(), size);
    // Set after the allocation, so a failure leaves the caller's sizes alone.
    if (width) *width = image.width();
    if (height) *height = image.height();
    return out;
}

char* ExportCall::copyText(const std::string& text, int* length) {
    auto* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) throw std::bad_alloc();
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    // The closing zero is not counted.
    if (length) *length = static_cast<int>(text.size());
    return out;
}

char* ExportCall::copyPngText(const GreyImage& image) { return copyText(Base64::encode(PictureCodec::png(image))); }

GreyImage ExportCall::pixelsArgument(const unsigned char* grey, int width, int height) {
    if (!grey) throw ImageError(ImageCode::BadArgument, "no pixels given");
    if (width <= 0 || height <= 0) throw ImageError(ImageCode::BadArgument, "pixel width and height must be above 0");
    GreyImage::checkSize(width, height);
    return GreyImage::fromPixels(grey, width, height);
}

std::string ExportCall::textArgument(const char* text, const char* what) {
    // Tested first because building a std::string from null is undefined.
    if (!text) throw ImageError(ImageCode::BadArgument, std::string("no ") + what + " given");
    return text;
}
