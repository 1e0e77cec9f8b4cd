// GIF through libgif, record by record, so a frame's size is checked before its rows are read
// (the library's slurp would allocate whatever the file announces). The first frame is laid on
// the transparent logical screen.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/linux/Readers.h"

namespace platform::graphics::readers {

namespace {

constexpr const char* kFormat = "GIF";

struct Source {
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Copies at most what is left and returns that count: asked for 10 bytes with 4 left, it delivers
// 4, and libgif takes the short read as an error. Since at never passes size, the subtraction
// cannot wrap.
int readFromMemory(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return static_cast<int>(n);
}

// Lets the unique_ptr close the decoder on every way out of readGif, including the exceptions
// thrown by refusals.
struct Closer {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// GifErrorString returns null for a code it does not know, and a std::string must not be built
// from null.
[[noreturn]] void refuseGif(GifFileType* gif) { refuse(kFormat, GifErrorString(gif->Error) ? GifErrorString(gif->Error) : "damaged file"); }

}  // namespace

Picture readGif(const uint8_t* data, size_t size) {
    Source source{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, Closer> gif(DGifOpen(&source, readFromMemory, &error));
    if (!gif) refuse(kFormat, GifErrorString(error) ? GifErrorString(error) : "damaged file");
    checkPictureSize(kFormat, gif->SWidth, gif->SHeight);

    // No transparent index so far. The graphics extension comes before the image it describes, so
    // the value is carried from one record to the next.
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) refuseGif(gif.get());
        if (type == TERMINATE_RECORD_TYPE) refuse(kFormat, "no picture in the file");
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* extension = nullptr;
            if (DGifGetExtension(gif.get(), &code, &extension) == GIF_ERROR) refuseGif(gif.get());
            // Byte 0 is the block's length, byte 1 the flags, whose lowest bit announces
            // transparency, and byte 4 the transparent index; hence the length of at least 4.
            if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4 && (extension[1] & 1))
                transparent = extension[4];
            // The remaining sub-blocks must be consumed, up to the null that ends them, before the
            // next record can be read.
            while (extension)
                if (DGifGetExtensionNext(gif.get(), &extension) == GIF_ERROR) refuseGif(gif.get());
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) refuseGif(gif.get());
        const GifImageDesc& frame = gif->Image;
        // The frame has a size of its own, apart from the screen's, and it sets the length of the
        // line buffer, so it is checked as well.
        checkPictureSize(kFormat, frame.Width, frame.Height);
        // A frame's own colour table takes precedence over the one for the whole file.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount <= 0) refuse(kFormat, "no colour table");

        Picture picture;
        picture.width = gif->SWidth;
        picture.height = gif->SHeight;
        picture.sourceBits = 8;
        // All 256 entries exist even if the file's table is shorter, so any byte decoded from the
        // stream is a valid index; unlisted ones show as opaque black.
        picture.palette.assign(256, 0xFF000000u);
        for (int i = 0; i < map->ColorCount && i < 256; ++i) {
            const GifColorType& c = map->Colors[i];
            picture.palette[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
        }
        // Clears only the alpha: 0xFF102030 becomes 0x00102030.
        if (transparent >= 0) picture.palette[transparent] &= 0x00FFFFFFu;
        const int background = transparent >= 0 ? transparent : std::min(gif->SBackGroundColor, 255);
        const size_t count = static_cast<size_t>(picture.width) * picture.height;
        picture.indices.assign(count, static_cast<uint8_t>(background));
        // Pixels the frame does not cover keep this value, whose alpha is 0 with or without a
        // transparent index.
        picture.argb.assign(count, transparent >= 0 ? picture.palette[transparent] : 0x00FFFFFFu);

        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        // Interlaced rows are stored in four passes. With 10 rows the order is 0 8, then 4, then 2
        // 6, then 1 3 5 7 9; the library hands them over in stored order, so the target row is
        // worked out here.
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        const int passes = frame.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            for (int row = frame.Interlace ? kStart[pass] : 0; row < frame.Height; row += frame.Interlace ? kStep[pass] : 1) {
                if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) refuseGif(gif.get());
                const int y = frame.Top + row;
                // The row is skipped only after it was decoded, because the stream has to advance.
                // With Top 90 on a screen 100 high, rows from 10 on are read and dropped.
                if (y < 0 || y >= picture.height) continue;
                for (int col = 0; col < frame.Width; ++col) {
                    const int x = frame.Left + col;
                    if (x < 0 || x >= picture.width) continue;
                    const uint8_t index = line[col];
                    const size_t i = static_cast<size_t>(y) * picture.width + x;
                    picture.indices[i] = index;
                    picture.argb[i] = picture.palette[index];
                }
            }
        }
        // Returns after the first image, so later frames are never decoded.
        return picture;
    }
}

}  // namespace platform::graphics::readers
