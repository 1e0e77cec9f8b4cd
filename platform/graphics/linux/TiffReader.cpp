// TIFF through libtiff from memory, every layout its RGBA reader takes. libtiff's messages are
// caught per file (the last error becomes the refusal's reason), never printed.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/graphics/linux/Readers.h"

namespace platform::graphics::readers {

namespace {

constexpr const char* kFormat = "TIFF";

struct Source {
    const uint8_t* data;
    size_t size;
    uint64_t at;
    char message[256];
};

// Copies at most what is left from s->at: with 10 bytes held and at 8, a request for 4 yields 2.
// The check for at >= size must come first, since seekProc may leave at beyond the end and the
// unsigned subtraction would then wrap to a huge count.
tmsize_t readProc(thandle_t h, void* out, tmsize_t length) {
    auto* s = static_cast<Source*>(h);
    if (length <= 0 || s->at >= s->size) return 0;
    const size_t n = std::min<uint64_t>(static_cast<uint64_t>(length), s->size - s->at);
    std::memcpy(out, s->data + s->at, n);
    s->at += n;
    return static_cast<tmsize_t>(n);
}
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return 0; }
toff_t seekProc(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<Source*>(h);
    uint64_t base = whence == SEEK_CUR ? s->at : whence == SEEK_END ? s->size : 0;
    // The offset type is unsigned, so a backward seek arrives wrapped and the 64-bit addition
    // wraps it back: at 10 plus an offset of -4 gives 6.
    s->at = base + offset;  // reads past the end return nothing
    return s->at;
}
int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<Source*>(h)->size; }
// Returning 0 says that mapping is not available, so libtiff fetches the bytes through readProc.
int mapProc(thandle_t, void**, toff_t*) { return 0; }
void unmapProc(thandle_t, void*, toff_t) {}

// Keeps at most 255 characters and the terminator; longer messages are cut. The nonzero result
// tells libtiff the message is dealt with, so its global handler stays silent.
int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
    auto* s = static_cast<Source*>(user);
    std::vsnprintf(s->message, sizeof s->message, format, args);
    return 1;
}
int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct Closer {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

}  // namespace

Picture readTiff(const uint8_t* data, size_t size) {
    // Declared before options and tiff so that it is destroyed last: both hold its address, and
    // closing the TIFF may still call the procs. The preset message is the reason given when
    // libtiff fails without reporting one.
    Source source{data, size, 0, "damaged file"};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), onError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), onWarning, &source);
    // No single allocation beyond the largest picture's RGBA raster.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), Picture::kMaxPixels * 4);
    std::unique_ptr<TIFF, Closer> tiff(TIFFClientOpenExt("memory", "rm", &source, readProc, writeProc, seekProc,
                                                          closeProc, sizeProc, mapProc, unmapProc, options.get()));
    // refuse must not return here, because the handle is dereferenced right below.
    if (!tiff) refuse(kFormat, source.message);
    uint32_t width = 0, height = 0;
    uint16_t bits = 8, samples = 1;
    // A missing size tag leaves the 0 set above, while the Defaulted calls fill in the standard's
    // value for an absent tag.
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    // Has to precede the raster, whose allocation is sized by these two numbers from the file.
    checkPictureSize(kFormat, width, height);
    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.sourceBits = bits * samples;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
    // The orientation argument puts the top row first in the raster, where libtiff's plain RGBA
    // call would start at the bottom. The final 0 asks it not to stop at the first read error.
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        refuse(kFormat, source.message);
    picture.argb.resize(raster.size());
    // libtiff packs red in the lowest byte and blue in the third, so the two change places: opaque
    // red 0xFF0000FF becomes 0xFFFF0000.
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        picture.argb[i] = uint32_t{TIFFGetA(p)} << 24 | uint32_t{TIFFGetR(p)} << 16 | uint32_t{TIFFGetG(p)} << 8 |
                          TIFFGetB(p);
    }
    return picture;
}

}  // namespace platform::graphics::readers
