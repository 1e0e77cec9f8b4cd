/*
 * Turns BMP bytes into a grey picture and back. Decoding takes the header through a bounds-checked
 * reader, refuses what it does not serve, then checks the palette and pixel ranges once, so that
 * the pixel loop can index the data directly. Encoding writes a single layout: 54 header bytes, a
 * 1024-byte grey palette and padded rows from the top down.
 */
#include "BmpCodec.h"

#include <cstring>
#include <string>

#include "ImageError.h"

namespace {

[[noreturn]] void fail(const std::string& why) {
    throw ImageError(ImageCode::BadPicture, "BMP picture cannot be read: " + why);
}

// Bounds-checked little-endian reads: every field of the file is untrusted.
struct Reader {
    const uint8_t* data;
    size_t size;
    uint32_t u32(size_t at) const {
        if (at + 4 > size) fail("truncated header");
        // Each byte is widened first: as a plain int, a top byte of 128 or more shifted by 24
        // would not fit.
        return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
               uint32_t{data[at + 3]} << 24;
    }
    uint16_t u16(size_t at) const {
        if (at + 2 > size) fail("truncated header");
        return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    }
};

// The weights add up to 1000 and the 500 rounds to nearest, so the result stays within 255 and
// equal channels come back unchanged: 200, 200, 200 gives 200500 / 1000 = 200.
uint8_t grey(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Looks at the two signature bytes only; decode does not test them itself.
bool BmpCodec::matches(const uint8_t* data, size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

GreyImage BmpCodec::decode(const uint8_t* data, size_t size) {
    const Reader r{data, size};
    const uint32_t pixelOffset = r.u32(10);
    const uint32_t headerSize = r.u32(14);
    int64_t width, height;
    unsigned bits, compression = 0, paletteEntry = 4;
    uint32_t colours = 0;
    // This header has unsigned 16-bit sizes, three-byte palette entries and no compression field,
    // so the defaults above stand.
    if (headerSize == 12) {  // the old OS/2 header
        width = r.u16(18);
        height = r.u16(20);
        bits = r.u16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40) {
        width = static_cast<int32_t>(r.u32(18));
        // Read as signed, because a negative height marks rows stored from the top down.
        height = static_cast<int32_t>(r.u32(22));
        bits = r.u16(28);
        compression = r.u32(30);
        colours = r.u32(46);
    } else {
        fail("unknown header size " + std::to_string(headerSize));
    }
    const bool topDown = height < 0;
    // The 64-bit type matters here: negating the lowest 32-bit value would overflow an int.
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) fail("empty picture");
    GreyImage::checkSize(width, height);
    const bool fields = compression == 3 && bits == 32;
    if (compression != 0 && !fields) fail("compression " + std::to_string(compression) + " is not served");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) fail(std::to_string(bits) + " bits per pixel");

    std::vector<uint8_t> palette;
    if (bits <= 8) {
        // A count of 0 means the full palette for the depth, for example 16 entries at 4 bits.
        const uint32_t entries = colours ? colours : (1u << bits);
        if (entries > 256) fail("palette of " + std::to_string(entries) + " colours");
        const size_t at = 14 + size_t{headerSize} + (fields ? 12 : 0);
        if (at + size_t{entries} * paletteEntry > size) fail("truncated palette");
        // Always 256 entries, so a pixel index beyond a short palette reads black instead of
        // running past the vector.
        palette.resize(256, 0);
        for (uint32_t i = 0; i < entries; ++i) {
            const uint8_t* e = data + at + size_t{i} * paletteEntry;
            palette[i] = grey(e[2], e[1], e[0]);
        }
    }
    // Rows are padded to four bytes: 10 pixels of 24 bits take 30 bytes, and (240 + 31) / 32 * 4
    // gives 32.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // The offset is compared first, so the subtraction cannot wrap below zero.
    if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset) fail("truncated pixel data");

    GreyImage image(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < image.height(); ++y) {
        // Bottom-up files start with the lowest row: at height 3, picture row 0 is file row 2.
        const int fileRow = topDown ? y : image.height() - 1 - y;
        const uint8_t* row = data + pixelOffset + stride * static_cast<size_t>(fileRow);
        for (int x = 0; x < image.width(); ++x) {
            uint8_t v;
            switch (bits) {
                // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                case 1: v = palette[(row[x / 8] >> (7 - x % 8)) & 1]; break;
                case 4: v = palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
                case 8: v = palette[row[x]]; break;
                case 24: v = grey(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                default: v = grey(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
            }
            image.at(x, y) = v;
        }
    }
    return image;
}

std::vector<uint8_t> BmpCodec::encode(const GreyImage& image) {
    const uint32_t stride = (static_cast<uint32_t>(image.width()) + 3) / 4 * 4;
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out;
    out.reserve(pixelOffset + size_t{stride} * image.height());
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + stride * static_cast<uint32_t>(image.height()));
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(image.width()));
    // The minus sign makes decode take the rows in the order they are written below.
    put32(out, static_cast<uint32_t>(-image.height()));  // top-down rows
    put16(out, 1);
    put16(out, 8);
    for (int i = 0; i < 6; ++i) put32(out, i == 4 ? 256 : 0);  // compression .. important colours
    // Entry i is the grey i, so pixel bytes can be written as they are.
    for (unsigned i = 0; i < 256; ++i) put32(out, i | i << 8 | i << 16);
    for (int y = 0; y < image.height(); ++y) {
        out.insert(out.end(), image.pixels().begin() + static_cast<ptrdiff_t>(y) * image.width(),
                   image.pixels().begin() + static_cast<ptrdiff_t>(y + 1) * image.width());
        out.resize(out.size() + (stride - static_cast<uint32_t>(image.width())), 0);
    }
    return out;
}
