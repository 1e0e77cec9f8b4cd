/*
 * Turns a caller's buffer into a Picture of 32-bit pixels with alpha in the top byte, then red,
 * green and blue. decodeImageBuffer chooses the path by format: encoded files go to the picture
 * decoder, page packages are first unpacked to 1-bit rows, and raw rows are measured against the
 * buffer length before a pixel is read. Both 1-bit paths end in fromBits. Exceptions for graphics
 * errors and exhausted memory become false, so out counts only after true.
 */
#include "ImageBuffer.h"

#include <new>

#include "ImageFormatCode.h"
#include "ImageLimits.h"
#include "PagePackage.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"

namespace tolv {

using platform::graphics::Picture;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Reads four bytes at p. The bytes 10 20 30 40 (hex) give 0x40102030 as kRgba and 0x40302010 as
// kBgra; the two formats without alpha get 0xFF there.
uint32_t pixelOf(const uint8_t* p, int format) {
    switch (format) {
    case kRgba:
        return uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    case kBgra:
        return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    case kRgbx:
        return 0xFF000000u | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    default:  // kBgrx
        return 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
}

}  // namespace

// No length is passed in, so the caller must have made sure that rows holds height times stride
// bytes.
Picture ImageBuffer::fromBits(const uint8_t* rows, int width, int height, size_t stride, bool setIsBlack) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(y) * stride;
        uint32_t* out = picture.argb.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Pixel 10 is in byte 1 and is shifted down by 5, because bit 7 is the leftmost pixel
            // of its byte.
            const bool set = (row[x >> 3] >> (7 - (x & 7))) & 1;
            out[x] = set == setIsBlack ? kBlack : kWhite;
        }
    }
    return picture;
}

bool ImageBuffer::decodeImageBuffer(const void* data, int length, int format, int sourceWidth, int sourceStride,
                         Picture& out) {
    if (!data || length <= 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        if (format == kPictureFile) {
            out = platform::graphics::PictureDecoder::decode(bytes, static_cast<size_t>(length));
            return out.width > 0 && out.height > 0;
        }
        if (sourceWidth <= 0) return false;
        if (format == kPagePackage) {
            std::vector<uint8_t> rows;
            int lines = 0;
            if (!PagePackage::decodePagePackageImage(bytes, static_cast<size_t>(length), sourceWidth, rows, lines))
                return false;
            out = fromBits(rows.data(), sourceWidth, lines, (static_cast<size_t>(sourceWidth) + 7) / 8, true);
            return true;
        }
        const bool bits = format == kBitsSetBlack || format == kBitsSetWhite;
        if (!bits && (format < kRgba || format > kBgrx)) return false;
        const int64_t rowBytes = bits ? (static_cast<int64_t>(sourceWidth) + 7) / 8 : static_cast<int64_t>(sourceWidth) * 4;
        // A stride of zero or less means rows packed without a gap.
        const int64_t stride = sourceStride > 0 ? sourceStride : rowBytes;
        if (stride < rowBytes) return false;
        // A partial last row is dropped: 10 pixels of 1 bit need 2 bytes, and with stride 4 a
        // length of 11 gives 2 rows.
        const int64_t rows = length / stride;
        // This also turns away zero rows, and it bounds the count before the cast to int and the
        // allocation.
        if (!pictureSizeAllowed(sourceWidth, rows)) return false;
        const int height = static_cast<int>(rows);
        if (bits) {
            out = fromBits(bytes, sourceWidth, height, static_cast<size_t>(stride), format == kBitsSetBlack);
            return true;
        }
        out = Picture{};
        out.width = sourceWidth;
        out.height = height;
        out.argb.resize(static_cast<size_t>(sourceWidth) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(stride);
            uint32_t* dst = out.argb.data() + static_cast<size_t>(y) * sourceWidth;
            for (int x = 0; x < sourceWidth; ++x) dst[x] = pixelOf(row + static_cast<size_t>(x) * 4, format);
        }
        return true;
    } catch (const platform::graphics::GraphicsError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace tolv
