/*
 * Turns pixels held in memory into the bytes of complete picture files, for tests to decode and
 * compare. The PNG, JPEG and GIF writers let their library encode into memory, the TIFF writer
 * goes through a temporary file that it reads back and deletes, and the BMP writers append a
 * header and then rows to a vector. The true-colour writers take a TestImage, while the indexed
 * ones take a palette and indices, so that a test controls the stored values exactly. Each call
 * returns its own vector and keeps nothing for the next.
 */
#include "PictureFiles.h"

#include <gif_lib.h>
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

TestImage TestImage::make(int width, int height, const std::function<uint32_t(int, int)>& colour) {
    TestImage t{width, height, {}};
    // Rows outermost, because at() finds a pixel at y * width + x.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) t.argb.push_back(colour(x, y));
    return t;
}

TestImage TestImage::quarter(int width, int height) {
    return make(width, height, [=](int x, int y) {
        // Halves are rounded down: a width of 5 gives two black columns.
        return x < width / 2 && y < height / 2 ? 0xFF000000u : 0xFFFFFFFFu;
    });
}

std::vector<uint8_t> pngFile(const TestImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    // On a little-endian machine a 0xAARRGGBB value lies in memory as blue, green, red, alpha, so
    // the pixels can be passed as they are.
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // Asks for the encoded size without storing anything; the vector must be that large before the
    // second call writes into it.
    if (!png_image_write_get_memory_size(png, size, 0, image.argb.data(), 0, nullptr)) throw std::runtime_error("png");
    std::vector<uint8_t> out(size);
    png_image_write_to_memory(&png, out.data(), &size, 0, image.argb.data(), 0, nullptr);
    out.resize(size);
    return out;
}

std::vector<uint8_t> jpegFile(const TestImage& image, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = image.width;
    info.image_height = image.height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; they also reset the
    // quality, so that is set afterwards.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.at(x, static_cast<int>(info.next_scanline));
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The library allocated the buffer, as it was given a null pointer; buffer and size are final
    // only once compression is finished. The copy is made before the memory is released.
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

namespace {
// Appends the n lowest bytes, lowest first: 54 in 4 bytes is 36 00 00 00 in hex. With n = 3 a
// pixel loses its alpha and comes out as blue, green, red, the order BMP uses.
void put(std::vector<uint8_t>& out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
std::vector<uint8_t> bmpHeader(int width, int height, int bits, uint32_t paletteEntries, uint32_t dataSize) {
    std::vector<uint8_t> out{'B', 'M'};
    // 14 bytes of file header and 40 of info header, then 4 per palette entry: two entries put the
    // pixels at 62.
    const uint32_t offset = 54 + paletteEntries * 4;
    put(out, offset + dataSize, 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);
    put(out, static_cast<uint32_t>(width), 4);
    // A negative height keeps its two's complement bits, which marks the rows as top-down.
    put(out, static_cast<uint32_t>(height), 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(bits), 2);
    put(out, 0, 4);
    put(out, dataSize, 4);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, paletteEntries, 4);
    put(out, 0, 4);
    return out;
}
}  // namespace

std::vector<uint8_t> bmp24File(const TestImage& image) {
    // Rows are rounded up to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    const size_t stride = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> out = bmpHeader(image.width, image.height, 24, 0, static_cast<uint32_t>(stride * image.height));
    for (int y = image.height - 1; y >= 0; --y) {
        for (int x = 0; x < image.width; ++x) put(out, image.at(x, y), 3);
        out.resize(out.size() + stride - static_cast<size_t>(image.width) * 3, 0);
    }
    return out;
}

// The rows are stored untouched, so the caller supplies them packed, padded to 4 bytes and in file
// order.
std::vector<uint8_t> bmpPaletteFile(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                    const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> out =
        bmpHeader(width, height, bits, static_cast<uint32_t>(palette.size()), static_cast<uint32_t>(rows.size()));
    for (uint32_t c : palette) put(out, c & 0xFFFFFF, 4);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

namespace {
// giflib hands back the vector given to EGifOpen as UserData, and treats a result other than
// length as a failed write.
int gifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}
}  // namespace

std::vector<uint8_t> gifFile(int width, int height, const std::vector<uint32_t>& palette,
                             const std::vector<uint8_t>& indices, int transparentIndex) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, gifWrite, &error);
    // A GIF colour table holds a power of two entries, so 3 colours become 4; the added entries
    // stay black.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size);
    for (size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // Selects GIF89a, the version that has the transparency extension. It must precede the screen
    // descriptor, which is written together with the signature.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    if (transparentIndex >= 0) {
        // The first byte is the flag for a transparent index, the next two a delay of zero. The
        // block applies to the image that follows, so it goes before the image descriptor.
        const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparentIndex)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) line[x] = indices[static_cast<size_t>(y) * width + x];
        EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> tiffFile(const TestImage& image) {
    char path[] = "/tmp/qvgraphics-XXXXXX";
    const int fd = mkstemp(path);
    // Only the unique name is needed, as TIFFOpen opens the path itself.
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Taller images are split into several strips, 24 rows into 6, so a reader has to join them.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint32_t c = image.at(x, y);
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
        TIFFWriteScanline(tiff, row.data(), y, 0);
    }
    // Closing writes out the remaining data and the directory, so the file can be read back only
    // after this.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return out;
}
