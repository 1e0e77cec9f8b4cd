// Image items: every picture source ends in DrawImageObject.
#include <strings.h>

#include <cstring>
#include <new>

#include "CTolvprint.h"
#include "GuardedDrawing.h"
#include "DataUrl.h"
#include "ImageBuffer.h"
#include "ImageFormatCode.h"
#include "ItemPlacement.h"
#include "platform/RegularFile.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureOps.h"

namespace tolv {

using platform::graphics::GraphicsError;
using platform::graphics::Picture;
using platform::graphics::PictureOps;
using platform::graphics::Surface;

namespace {

// Picture files named by a caller are read whole; none larger is taken.
constexpr int64_t kMaxPictureFileBytes = 256LL * 1024 * 1024;

}  // namespace

// Sizes and places the picture in label units, maps the box to dots, and then draws. A w or h of 0
// takes that side from the picture's own size.
int CTolvprint::DrawImageObject(const Picture& image, int x, int y, int w, int h, int threshold) {
    if (w < 0 || h < 0) return kBadArgument;
    // The initial default of 257 lies outside 1 to 256, so such a job draws in colour unless a
    // threshold is given.
    if (threshold <= 0) threshold = settings.defaultThreshold;
    if (image.width <= 0 || image.height <= 0) return kImageFailure;
    const UnitMapper map = mapper();
    const int wu = map.unitsFromDotsX(image.width);
    const int hu = map.unitsFromDotsY(image.height);
    int contentWidth, contentHeight;
    // For a quarter turn the picture's height supplies the width on the label. With wu 100, hu 50
    // and no box given, content is 50 by 100 here, 100 by 50 after the swap below, and 50 by 100
    // again once placed.
    if (settings.itemOrientation & 1) {
        contentWidth = w ? w : hu;
        contentHeight = h ? h : wu;
    } else {
        contentWidth = w ? w : wu;
        contentHeight = h ? h : hu;
    }
    // placeItemInBox takes the unrotated content and swaps it back for quarter turns.
    if (settings.itemOrientation & 1) std::swap(contentWidth, contentHeight);
    ItemPlacement::placeItemInBox(settings, x, y, w, h, contentWidth, contentHeight);
    // Placement has overwritten w and h with the content size, so they are tested again.
    if (w <= 0 || h <= 0) return kBadArgument;
    DeviceBox box;
    if (const int result = map.mapBox(x, y, w, h, box)) return result;
    if (box.w <= 0 || box.h <= 0) return kBadArgument;
    // The page is begun only after every size check, so an item refused above does not begin one.
    if (const int result = BeginPage()) return result;
    return guardedDrawing([&] {
        // Page and item turns add up modulo 4: 3 and 2 give 5, which is one quarter turn.
        const int turns = (settings.pageOrientation + settings.itemOrientation) & 3;
        // Grey already lays each pixel on white: an unturned picture goes to it as it is.
        if (threshold >= 1 && threshold <= 256)
            return drawSurfaceInBox(turns ? PictureOps::greyThresholdedSurface(PictureOps::turnedOnWhite(image, turns), threshold)
                                          : PictureOps::greyThresholdedSurface(image, threshold),
                                    box);
        return drawPictureInBox(PictureOps::turnedOnWhite(image, turns), box);
    });
}

int CTolvprint::drawPictureInBox(const Picture& picture, const DeviceBox& box) {
    // The outer guard is for building the surface; drawSurfaceInBox has its own for the canvas
    // call.
    return guardedDrawing([&] { return drawSurfaceInBox(Surface::fromPicture(picture), box); });
}

int CTolvprint::drawSurfaceInBox(const Surface& source, const DeviceBox& box) {
    return guardedDrawing([&] {
        canvas()->drawSurface(source, box.x, box.y, box.w, box.h);
        return static_cast<int>(kOk);
    });
}

int CTolvprint::DrawImageSource(const char* source, int x, int y, int w, int h, int threshold) {
    if (!source || w < 0 || h < 0) return kBadArgument;
    // Length 0 makes DrawImageData treat the source as base64 text. The prefix matches in either
    // letter case.
    if (strncasecmp(source, "data:image/", 11) == 0) return DrawImageData(source, 0, kPictureFile, 0, 0, x, y, w, h, threshold);
    // Nothing is fetched from the network on a caller's word: no bound on size, scheme or target.
    if (std::strstr(source, "://")) return kImageFailure;
    std::vector<uint8_t> bytes;
    if (platform::RegularFile::read(source, kMaxPictureFileBytes, bytes) != platform::RegularFile::Result::Ok)
        return kImageFailure;
    Picture picture;
    // Failures while decoding count as image failures, unlike those while drawing, which
    // guardedDrawing reports as system failures.
    try {
        picture = platform::graphics::PictureDecoder::decode(bytes);
    } catch (const GraphicsError&) {
        return kImageFailure;
    } catch (const std::bad_alloc&) {
        return kImageFailure;
    }
    return DrawImageObject(picture, x, y, w, h, threshold);
}

int CTolvprint::DrawImageData(const void* data, int length, int format, int sourceWidth, int sourceStride, int x,
                              int y, int w, int h, int threshold) {
    // Declared here because data may point into it until the picture has been decoded.
    std::vector<uint8_t> decoded;
    // This must come before the decoding, which refuses a length of 0.
    if (!DataUrl::bytesOrBase64(data, length, decoded)) return kBadArgument;
    Picture picture;
    if (!ImageBuffer::decodeImageBuffer(data, length, format, sourceWidth, sourceStride, picture)) return kImageFailure;
    return DrawImageObject(picture, x, y, w, h, threshold);
}

}  // namespace tolv
