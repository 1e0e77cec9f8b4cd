// Picture files from untrusted bytes: every decoder must fail cleanly, never crash or over-read.
#include <cstdint>

#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::graphics::PictureDecoder::decode(data, size);
    } catch (const platform::graphics::GraphicsError&) {
    }
    return 0;
}
