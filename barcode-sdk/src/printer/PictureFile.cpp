/*
 * Copies a picture row by row into a newly built BMP file, reordering the rows on request.
 */
#include "printer/PictureFile.h"

#include <cstddef>
#include <cstring>

#include "valdric/CImage.h"

namespace bsdk {

int pictureFile(const CImage& picture, bool bottomUp, CommandMethord::BmpImage* out) {
    const int width = picture.GetWidth(), height = picture.GetHeight(), bits = picture.GetBPP();
    if (int r = CommandMethord::buildBmpFile(out, width, height, bits)) return r;
    // Each row's own bytes at the file's stride.
    const size_t rowBytes = (size_t(width) * bits + 7) / 8;
    const auto* top = static_cast<const unsigned char*>(picture.GetBits());
    for (int r = 0; r < height; ++r) {
        const int stored = bottomUp ? height - 1 - r : r;
        // The source offset is signed, so a negative pitch steps backwards from the top row.
        std::memcpy(out->pixels + size_t(out->stride()) * stored, top + std::ptrdiff_t(r) * picture.GetPitch(), rowBytes);
    }
    return 0;
}

}  // namespace bsdk
