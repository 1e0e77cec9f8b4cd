// Windows BMP files, read by hand: every header field is checked against the file's length.
#include <string>

#include "platform/graphics/linux/Readers.h"

namespace platform::graphics::readers {

namespace {

constexpr const char* kFormat = "BMP";

// Bounds-checked little-endian reads. Testing at > size first keeps size - at from wrapping below
// zero.
struct Bytes {
    const uint8_t* data;
    size_t size;
    uint32_t u32(size_t at) const {
        if (at > size || size - at < 4) refuse(kFormat, "truncated header");
        return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
               uint32_t{data[at + 3]} << 24;
    }
    uint16_t u16(size_t at) const {
        if (at > size || size - at < 2) refuse(kFormat, "truncated header");
        return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    }
};

// One colour channel under a bit-field mask, widened to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit, then counts the set bits that follow it: 0x7C00 gives shift 10 and
    // bits 5. A zero mask must return early, as the search for a set bit would not end; its
    // channel then reads as 0.
    explicit Channel(uint32_t m) : mask(m) {
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    uint32_t read(uint32_t v) const {
        if (!bits) return 0;
        const uint32_t raw = (v & mask) >> shift;
        if (bits == 8) return raw;  // already 8 bits: the widening below is the identity
        // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full-width
        // mask.
        const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        // Scales to 0..255 with rounding: a 5-bit 16 gives (16 * 255 + 15) / 31 = 132, and 31
        // gives 255. The product needs 64 bits for wide masks.
        return static_cast<uint32_t>((uint64_t{raw} * 255 + max / 2) / max);
    }
};

}  // namespace

// Settles header, palette, channel masks and the extent of the pixel data before the pixel loop,
// which indexes the file without further checks. The code after a refuse call relies on it not
// returning.
Picture readBmp(const uint8_t* data, size_t size) {
    const Bytes r{data, size};
    const uint32_t pixelOffset = r.u32(10);
    const uint32_t headerSize = r.u32(14);
    int64_t width, height;
    // These defaults are what the 12-byte header uses: it sets no compression or colour count.
    unsigned bits, compression = 0, paletteEntry = 4;
    uint32_t colours = 0;
    if (headerSize == 12) {  // the old OS/2 header
        width = r.u16(18);
        height = r.u16(20);
        bits = r.u16(24);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        width = static_cast<int32_t>(r.u32(18));
        height = static_cast<int32_t>(r.u32(22));
        bits = r.u16(28);
        compression = r.u32(30);
        colours = r.u32(46);
    } else {
        refuse(kFormat, "unknown header size " + std::to_string(headerSize));
    }
    const bool topDown = height < 0;
    // A negative height marks rows stored top first. Held in 64 bits, even the lowest 32-bit value
    // can be negated.
    if (topDown) height = -height;
    checkPictureSize(kFormat, width, height);
    const bool fields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !fields) refuse(kFormat, "compression " + std::to_string(compression) + " is not served");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        refuse(kFormat, std::to_string(bits) + " bits per pixel");

    Picture picture;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.sourceBits = static_cast<int>(bits);
    if (bits <= 8) {
        // A colour count of 0 stands for the full palette of the bit depth, such as 16 entries at
        // 4 bits.
        const uint32_t entries = colours ? colours : (1u << bits);
        if (entries > 256) refuse(kFormat, "palette of " + std::to_string(entries) + " colours");
        const size_t at = 14 + size_t{headerSize} + (fields && headerSize == 40 ? 12 : 0);
        if (at > size || (size - at) / paletteEntry < entries) refuse(kFormat, "truncated palette");
        // Sized for every index the bit depth can express, so the pixel loop needs no index check.
        // With 10 colours at 4 bits, index 12 gives opaque black.
        picture.palette.assign(size_t{1} << bits, 0xFF000000u);
        for (uint32_t i = 0; i < entries && i < picture.palette.size(); ++i) {
            const uint8_t* e = data + at + size_t{i} * paletteEntry;
            // Entries are stored blue, green, red; a fourth byte, if present, is ignored.
            picture.palette[i] = 0xFF000000u | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
        }
    }
    // 16 bits without fields are 5-5-5; with fields the masks follow the 40-byte header (and
    // sit at the same place inside the longer headers).
    const Channel red(fields ? r.u32(54) : bits == 16 ? 0x7C00 : 0xFF0000);
    const Channel green(fields ? r.u32(58) : bits == 16 ? 0x03E0 : 0x00FF00);
    const Channel blue(fields ? r.u32(62) : bits == 16 ? 0x001F : 0x0000FF);

    // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits take 30 bytes and give a
    // stride of 32.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // The offset is tested first so the subtraction cannot wrap. The last row must be present with
    // its padding too.
    if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset)
        refuse(kFormat, "truncated pixel data");

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    picture.argb.resize(count);
    if (bits <= 8) picture.indices.resize(count);
    for (int y = 0; y < picture.height; ++y) {
        // Output rows run top to bottom, so a bottom-up file is read from its end: with height 3,
        // y = 0 takes file row 2.
        const int fileRow = topDown ? y : picture.height - 1 - y;
        const uint8_t* row = data + pixelOffset + stride * static_cast<size_t>(fileRow);
        for (int x = 0; x < picture.width; ++x) {
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            if (bits <= 8) {
                unsigned index;
                switch (bits) {
                    case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
                    // The left pixel of a pair sits in the high four bits: x = 3 takes the low
                    // half of byte 1.
                    case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
                    default: index = row[x]; break;
                }
                picture.indices[i] = static_cast<uint8_t>(index);
                picture.argb[i] = picture.palette[index];
                continue;
            }
            uint32_t v;
            if (bits == 16) v = uint32_t{row[2 * x]} | uint32_t{row[2 * x + 1]} << 8;
            else if (bits == 24) v = uint32_t{row[3 * x]} | uint32_t{row[3 * x + 1]} << 8 | uint32_t{row[3 * x + 2]} << 16;
            else v = uint32_t{row[4 * x]} | uint32_t{row[4 * x + 1]} << 8 | uint32_t{row[4 * x + 2]} << 16 |
                     uint32_t{row[4 * x + 3]} << 24;
            // Alpha is forced to opaque; the fourth byte of a 32-bit pixel affects the result only
            // where a colour mask covers it.
            picture.argb[i] = 0xFF000000u | red.read(v) << 16 | green.read(v) << 8 | blue.read(v);
        }
    }
    return picture;
}

}  // namespace platform::graphics::readers
