// Pictures and pages from untrusted bytes: decoding and rendering must fail cleanly, never crash.
#include <cstdint>
#include <string>
#include <vector>

#include "ImageError.h"
#include "PageRenderer.h"
#include "PictureCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        PictureCodec::decode(std::vector<uint8_t>(data, data + size));
    } catch (const ImageError&) {
    }
    // The same bytes as print data (Base64 or label JSON) on a small page.
    try {
        PageRenderer::render(std::string(reinterpret_cast<const char*>(data), size),
                             R"({"printerImageProcessingInfo":{"width":8,"height":4,"printMultiple":8}})");
    } catch (const ImageError&) {
    }
    return 0;
}
