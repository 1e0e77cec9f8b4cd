/*
 * Recognises a picture's format by its leading bytes and passes the data to the matching reader.
 * One table serves both formatOf() and decode(), so they agree on the format. The helpers at the
 * top give readers a common way to refuse a file, with the format's name in the message.
 */
#include "platform/graphics/PictureDecoder.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/linux/Readers.h"

namespace platform::graphics {

namespace readers {

void refuse(const char* format, const std::string& why) {
    throw GraphicsError(GraphicsError::Kind::BadPicture, std::string(format) + " picture cannot be read: " + why);
}

void checkPictureSize(const char* format, int64_t width, int64_t height) {
    // Picture::checkSize lets zero sides through, but a file without pixels is refused here as a
    // bad picture.
    if (width <= 0 || height <= 0) refuse(format, "empty picture");
    try {
        Picture::checkSize(width, height);
    } catch (const GraphicsError& e) {
        // The kind is kept, so a caller can still tell a picture that is too large from a damaged
        // one.
        throw GraphicsError(e.kind(), std::string(format) + " " + e.what());
    }
}

}  // namespace readers

namespace {

struct FormatRow {
    PictureFormat format;
    const char* magic;
    // The length is stored because the TIFF signatures contain a zero byte, where a string
    // function would stop.
    size_t magicLength;
    Picture (*read)(const uint8_t*, size_t);
};

const FormatRow kFormats[] = {
    {PictureFormat::Png, "\x89PNG\r\n\x1a\n", 8, &readers::readPng},
    {PictureFormat::Jpeg, "\xFF\xD8\xFF", 3, &readers::readJpeg},
    {PictureFormat::Bmp, "BM", 2, &readers::readBmp},
    {PictureFormat::Gif, "GIF87a", 6, &readers::readGif},
    {PictureFormat::Gif, "GIF89a", 6, &readers::readGif},
    {PictureFormat::Tiff, "II*\0", 4, &readers::readTiff},
    {PictureFormat::Tiff, "MM\0*", 4, &readers::readTiff},
};

const FormatRow* rowOf(const uint8_t* data, size_t size) {
    if (!data) return nullptr;
    // The length is compared first, so memcmp never reads beyond short data.
    for (const FormatRow& row : kFormats)
        if (size >= row.magicLength && std::memcmp(data, row.magic, row.magicLength) == 0) return &row;
    return nullptr;
}

}  // namespace

// Only the signature is examined, so a file with a known format can still fail in decode().
PictureFormat PictureDecoder::formatOf(const uint8_t* data, size_t size) {
    const FormatRow* row = rowOf(data, size);
    return row ? row->format : PictureFormat::Unknown;
}

Picture PictureDecoder::decode(const uint8_t* data, size_t size) {
    if (!data || size == 0) throw GraphicsError(GraphicsError::Kind::BadPicture, "picture is empty");
    const FormatRow* row = rowOf(data, size);
    if (!row) throw GraphicsError(GraphicsError::Kind::BadPicture, "picture is neither PNG, JPEG, BMP, GIF nor TIFF");
    try {
        return row->read(data, size);
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported as a size problem, so callers handle one exception
        // type; a reader's own GraphicsError passes through unchanged.
        throw GraphicsError(GraphicsError::Kind::TooLarge, "out of memory while decoding a picture");
    }
}

}  // namespace platform::graphics
