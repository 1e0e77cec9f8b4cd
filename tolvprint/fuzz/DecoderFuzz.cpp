// The decoders of the print and image exports over arbitrary bytes: page packages in both
// translations, base64 and data URLs, and every image buffer format. No read past the input,
// and what comes out keeps its promised shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataUrl.h"
#include "ImageBuffer.h"
#include "PagePackage.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    // First bytes choose the width, format and stride; the rest is the input, copied to the heap
    // with exactly its size so any over-read is seen.
    const int width = (data[0] << 4 | data[1] >> 4) - 8;
    const int selector = data[1] & 0x0F;
    const int stride = data[2] % 64 - 4;
    std::vector<uint8_t> body(data + 3, data + size);

    std::vector<uint8_t> commands;
    if (tolv::PagePackage::decodePagePackage(body.data(), body.size(), width, commands))
        check(!commands.empty() && commands.back() == 0x0E);
    std::vector<uint8_t> rows;
    int lines = 0;
    if (tolv::PagePackage::decodePagePackageImage(body.data(), body.size(), width, rows, lines))
        check(lines > 0 && rows.size() == static_cast<size_t>(lines) * ((static_cast<size_t>(width) + 7) / 8));

    std::string text(body.begin(), body.end());
    std::vector<uint8_t> decoded;
    check(tolv::DataUrl::decodeDataUrlBase64(text.c_str(), decoded));
    check(decoded.size() <= text.size());

    static const int kFormats[] = {1, 2, 32, 33, 34, 35, 90, 93, 0, 3, 31, 36, 91, 92, 94, 95};
    const int format = kFormats[selector];
    platform::graphics::Picture picture;
    if (tolv::ImageBuffer::decodeImageBuffer(body.data(), static_cast<int>(body.size()), format, width, stride, picture))
        check(picture.width > 0 && picture.height > 0 &&
              picture.argb.size() == static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    return 0;
}
