// The builder base's BMP work: reading and building BMP files in memory, pixel access, grey and
// 1-bit conversions (fixed threshold, automatic threshold, error diffusion) and the PCX test.
// Every header field of a file handed in is checked against the file's own length first.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "valdric/CommandMethord.h"
#include "core/MallocBuffer.h"

namespace {

// The top byte is widened to unsigned before its shift: as a plain int, a byte of 128 or more
// moved up 24 places would run into the sign bit.
uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
// The largest picture the helpers take: beyond it a file is refused rather than allocated.
constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;

// Rows are padded to whole 4-byte words: 10 pixels take 4 bytes at 1 bit, 12 at 8 bits and 32 at
// 24 bits. The product fits 32 bits because readBmpHeader and buildBmpFile hold width x height to
// kMaxPixels.
uint32_t strideOf(int32_t width, int bits) { return ((uint32_t(width) * bits + 31) / 32) * 4; }
// Four bytes for each colour: 2 entries at 1 bit, 256 at 8 bits, no table at 24 bits.
uint32_t tableBytes(int bits) { return bits == 1 ? 8 : bits == 8 ? 1024 : 0; }

using File = bsdk::MallocBuffer;

}  // namespace

// These accessors decode the header afresh at each call, so an image is just a view: it is good
// only as long as the file memory it points into.
int CommandMethord::BmpImage::width() const { return static_cast<int32_t>(le32(info + 4)); }
int CommandMethord::BmpImage::height() const { return static_cast<int32_t>(le32(info + 8)); }
int CommandMethord::BmpImage::bits() const { return le16(info + 14); }
unsigned int CommandMethord::BmpImage::stride() const { return strideOf(width(), bits()); }
unsigned int CommandMethord::BmpImage::fileSize() const { return le32(file + 2); }

// Fills out with pointers into the caller's file; nothing is copied and the caller keeps
// ownership. Every refusal is 3 and leaves out as it was.
int CommandMethord::readBmpHeader(BmpImage* out, const unsigned char* file, unsigned int length) {
    if (!out || !file) return 3;
    if (length < kFileHeader + kInfoHeader || file[0] != 0x42 || file[1] != 0x4D) return 3;
    const unsigned char* info = file + kFileHeader;
    const int32_t width = static_cast<int32_t>(le32(info + 4));
    const int32_t height = static_cast<int32_t>(le32(info + 8));
    const int bits = le16(info + 14);
    if (le32(info) != kInfoHeader || le32(info + 16) != 0) return 3;  // header size 40, no compression
    if (bits != 1 && bits != 8 && bits != 24) return 3;
    // The product is taken in 64 bits, as two large 32-bit sides would overflow. A negative
    // height, which BMP uses for rows stored top first, is refused, so rows run from the bottom up
    // everywhere here.
    if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return 3;
    // The pixels are taken to start right behind a full table: at byte 62 for 1 bit, 1078 for 8
    // bits, 54 for 24 bits. The offset field at byte 10 is not consulted.
    const uint32_t pixelsAt = kFileHeader + kInfoHeader + tableBytes(bits);
    // The whole pixel area lies inside the file.
    if (uint64_t(pixelsAt) + uint64_t(strideOf(width, bits)) * uint32_t(height) > length) return 3;
    // The const is dropped so that one image type serves both read and built files. The
    // conversions here write only to images they built themselves; setPixel on an image from this
    // method would change the caller's file.
    out->file = const_cast<unsigned char*>(file);
    out->info = out->file + kFileHeader;
    out->table = bits == 24 ? nullptr : out->file + kFileHeader + kInfoHeader;
    out->pixels = out->file + pixelsAt;
    return 0;
}

// On success the caller owns out->file, which comes from calloc. The answer is 3 for a size or
// depth not taken and 5 when memory runs out.
int CommandMethord::buildBmpFile(BmpImage* out, int width, int height, int bits) {
    if (!out || width <= 0 || height <= 0 || (bits != 1 && bits != 8 && bits != 24)) return 3;
    if (int64_t(width) * height > kMaxPixels) return 3;
    const uint32_t table = tableBytes(bits);
    const uint32_t image = strideOf(width, bits) * uint32_t(height);
    const uint32_t size = kFileHeader + kInfoHeader + table + image;
    // The zero fill does part of the work: it makes every pixel 0 and leaves the compression field
    // at 0, which readBmpHeader insists on.
    auto* file = static_cast<unsigned char*>(std::calloc(size + 1, 1));
    if (!file) return 5;
    file[0] = 0x42;
    file[1] = 0x4D;
    put32(file + 2, size);
    put32(file + 10, kFileHeader + kInfoHeader + table);
    unsigned char* info = file + kFileHeader;
    put32(info, kInfoHeader);
    put32(info + 4, static_cast<uint32_t>(width));
    put32(info + 8, static_cast<uint32_t>(height));
    put16(info + 12, 1);
    put16(info + 14, static_cast<uint16_t>(bits));
    put32(info + 20, image);
    unsigned char* colours = info + kInfoHeader;
    if (bits == 1) {
        std::memset(colours + 4, 255, 3);  // black, then white: a set bit is white
    } else if (bits == 8) {
        // Entry i is the grey (i, i, i), so in a built 8-bit picture the pixel byte is itself the
        // grey level.
        for (int i = 0; i < 256; ++i) std::memset(colours + 4 * i, i, 3);
    }
    out->file = file;
    out->info = info;
    out->table = table ? colours : nullptr;
    out->pixels = file + kFileHeader + kInfoHeader + table;
    return 0;
}

// Makes a copy with memory of its own. The header is written anew, so only size, depth, table and
// pixels carry over from the source.
int CommandMethord::copyBmp(const BmpImage& source, BmpImage* out) {
    if (!out) return 3;
    int r = buildBmpFile(out, source.width(), source.height(), source.bits());
    if (r != 0) return r;
    if (source.table) std::memcpy(out->table, source.table, tableBytes(source.bits()));
    std::memcpy(out->pixels, source.pixels, size_t(source.stride()) * source.height());
    return 0;
}

// Row 0 is the first row stored, the bottom line of the picture. x and row are not checked. A
// 1-bit pixel comes back as 0 or 255, so it can serve as a grey level; an 8-bit one is the raw
// byte, not looked up in the table; a 24-bit one is packed with blue on top, as grey24 expects.
unsigned int CommandMethord::getPixel(const BmpImage& image, int x, int row) {
    const unsigned char* line = image.pixels + size_t(image.stride()) * row;
    switch (image.bits()) {
    case 1: return (line[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    case 8: return line[x];
    default: return line[3 * x] << 16 | line[3 * x + 1] << 8 | line[3 * x + 2];
    }
}

// The counterpart of getPixel with the same packing. At 1 bit any value but 0 sets the pixel, so 1
// and 255 mean the same.
void CommandMethord::setPixel(const BmpImage& image, int x, int row, unsigned int value) {
    unsigned char* line = image.pixels + size_t(image.stride()) * row;
    switch (image.bits()) {
    case 1:
        if (value)
            line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        else
            line[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
        break;
    case 8: line[x] = static_cast<unsigned char>(value); break;
    default:
        line[3 * x] = static_cast<unsigned char>(value >> 16);
        line[3 * x + 1] = static_cast<unsigned char>(value >> 8);
        line[3 * x + 2] = static_cast<unsigned char>(value);
    }
}

namespace {
// blue x 65536 + green x 256 + red to grey: (r 292 + g 573 + b 111) >> 10.
unsigned int grey24(unsigned int v) {
    // The weights add up to 976, so white gives 255 x 976 >> 10 = 243, the brightest level a
    // 24-bit pixel can reach.
    const unsigned int b = v >> 16 & 0xFF, g = v >> 8 & 0xFF, r = v & 0xFF;
    return (r * 292 + g * 573 + b * 111) >> 10;
}
}  // namespace

// The caller owns the result even when the source was 8-bit already, since that case hands back a
// full copy, table included.
int CommandMethord::convertToGrey8(const BmpImage& source, BmpImage* out) {
    if (!out || !source.file) return 3;
    if (source.bits() == 8) return copyBmp(source, out);
    BmpImage grey{};
    int r = buildBmpFile(&grey, source.width(), source.height(), 8);
    if (r != 0) return r;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            unsigned int v = getPixel(source, x, y);
            setPixel(grey, x, y, source.bits() == 1 ? v : grey24(v));
        }
    *out = grey;
    return 0;
}

// Picks the level that best separates dark from bright: the one with the largest product of both
// groups' sizes and the squared distance of their means. The level itself belongs to the dark
// group, which fits the "greater than" test in thresholdToMono. With 100 pixels at 10 and 300 at
// 200 the answer is 10.
int CommandMethord::otsuThreshold(const BmpImage& image, int* threshold) {
    if (!threshold || !image.file || image.bits() != 8) return 3;
    const int w = image.width(), h = image.height();
    // Large pictures are sampled: a width of 12000 gives 12000 / 5000 + 1 = 3, so every third
    // column counts.
    const int stepX = w > 5000 ? w / 5000 + 1 : 1;
    const int stepY = h > 7000 ? h / 7000 + 1 : 1;
    uint64_t histogram[256] = {};
    for (int y = 0; y < h; y += stepY)
        for (int x = 0; x < w; x += stepX) ++histogram[getPixel(image, x, y)];
    uint64_t total = 0, sum = 0;
    for (int v = 0; v < 256; ++v) {
        total += histogram[v];
        sum += uint64_t(v) * histogram[v];
    }
    // A picture of one grey level has no threshold that splits it: take the middle.
    *threshold = 127;
    uint64_t wB = 0, sB = 0;
    double best = 0;
    for (int v = 0; v < 256; ++v) {
        // An empty level splits the picture just as the one before it did, and ahead of the first
        // used level wB would be 0 and the division below would fail.
        if (!histogram[v]) continue;
        wB += histogram[v];
        sB += uint64_t(v) * histogram[v];
        // The bright group is empty from here on, and its mean would divide by zero.
        if (wB == total) break;
        const uint64_t mB = sB / wB, mF = (sum - sB) / (total - wB);
        const double d = double(mB) - double(mF);
        const double score = double(total - wB) * double(wB) * d * d;
        if (score > best) {
            best = score;
            *threshold = v;
        }
    }
    return 0;
}

// A threshold of -1 asks for the automatic one; 0 to 255 is used as given. A 1-bit source is
// copied whatever the threshold.
int CommandMethord::thresholdToMono(const BmpImage& source, BmpImage* out, int threshold) {
    if (!out || !source.file || threshold < -1 || threshold > 255) return 3;
    if (source.bits() == 1) return copyBmp(source, out);
    BmpImage mono{};
    int r = buildBmpFile(&mono, source.width(), source.height(), 1);
    if (r != 0) return r;
    // Holds the new file so that the early return in the automatic case does not leak it; it is
    // released once nothing can fail any more.
    File owned(mono.file);
    if (threshold == -1) {
        if (source.bits() == 8) {
            otsuThreshold(source, &threshold);
        } else {
            BmpImage grey{};
            if ((r = convertToGrey8(source, &grey)) != 0) return r;
            // The grey copy serves only to find the threshold. The loop below greys each pixel
            // again with the same formula, so both work on equal levels.
            File greyOwned(grey.file);
            otsuThreshold(grey, &threshold);
        }
    }
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            unsigned int v = getPixel(source, x, y);
            if (source.bits() == 24) v = grey24(v);
            // By now -1 has been replaced, so the cast cannot turn it into a huge number. A pixel
            // equal to the threshold goes black; with 255 the whole picture does.
            setPixel(mono, x, y, v > static_cast<unsigned int>(threshold) ? 1 : 0);
        }
    owned.release();
    *out = mono;
    return 0;
}

// Takes 8-bit files only and writes into the caller's buffer. *size is its capacity going in and
// the file's length coming out. If the buffer is too small, the answer is 3 with *size set to the
// length needed; other refusals leave *size alone.
int CommandMethord::convertBmpToMono(const unsigned char* file, unsigned int length, unsigned char* output,
                                     unsigned int* size) {
    if (!file || !output || !size) return 3;
    BmpImage source{};
    if (readBmpHeader(&source, file, length) != 0 || source.bits() != 8) return 3;
    const int w = source.width(), h = source.height();
    const uint32_t outStride = strideOf(w, 1);
    const uint32_t needed = kFileHeader + kInfoHeader + 8 + outStride * uint32_t(h);
    if (*size < needed) {
        *size = needed;
        return 3;
    }
    int levels[256];
    for (int i = 0; i < 256; ++i) {
        const unsigned char* e = source.table + 4 * i;  // blue, green, red
        // The level comes from the table, so a pixel byte need not be a grey value here. The
        // weights add up to 1000, which keeps white at 255.
        levels[i] = (e[2] * 299 + e[1] * 587 + e[0] * 114) / 1000;
    }
    // Two rows of pending error are enough, because a pixel passes its error no further than the
    // row below.
    std::vector<int> current(w, 0), next(w, 0);
    // The loop only ever sets bits, so black pixels and the header fields not written below rely
    // on this clearing.
    std::memset(output, 0, needed);
    unsigned char* pixels = output + needed - outStride * uint32_t(h);
    for (int row = 0; row < h; ++row) {
        std::swap(current, next);
        std::fill(next.begin(), next.end(), 0);
        int carried = 0;
        // The direction changes with each row, starting from the right, so that the error does not
        // drift to one side.
        const bool leftward = row % 2 == 0;
        const unsigned char* in = source.pixels + size_t(source.stride()) * row;
        unsigned char* outRow = pixels + size_t(outStride) * row;
        for (int i = 0; i < w; ++i) {
            const int x = leftward ? w - 1 - i : i;
            const bool lastPixel = i == w - 1;
            int e = levels[in[x]] + current[x] + carried;
            // Level 200 turns white and leaves 200 - 255 = -55: -20 goes to the next pixel, -20
            // below and -13 to the diagonal. Level 100 stays black and passes on 37, 37 and 25.
            // Fractions are dropped.
            if (e > 128) {
                outRow[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                e -= 255;
            }
            if (!lastPixel) carried = e * 3 / 8;
            if (row != h - 1) {
                next[x] += e * 3 / 8;
                // At the row's last pixel the diagonal neighbour would lie outside next, at -1 or
                // w.
                if (!lastPixel) next[leftward ? x - 1 : x + 1] += e / 4;
            }
        }
    }
    output[0] = 0x42;
    output[1] = 0x4D;
    put32(output + 2, needed);
    put32(output + 10, kFileHeader + kInfoHeader + 8);
    unsigned char* info = output + kFileHeader;
    put32(info, kInfoHeader);
    put32(info + 4, static_cast<uint32_t>(w));
    put32(info + 8, static_cast<uint32_t>(h));
    put16(info + 12, 1);
    put16(info + 14, 1);
    put32(info + 20, outStride * uint32_t(h));
    std::memset(info + kInfoHeader + 4, 255, 3);
    *size = needed;
    return 0;
}

// The caller owns *file on success. A 1-bit source is copied, not dithered.
int CommandMethord::ditherToMono(const BmpImage& source, unsigned char** file, unsigned int* size) {
    if (!source.file || !file || !size) return 3;
    BmpImage out{};
    if (source.bits() == 1) {
        int r = copyBmp(source, &out);
        if (r != 0) return r;
        *file = out.file;
        *size = out.fileSize();
        return 0;
    }
    BmpImage blank{};
    // Built for its memory: its length is exactly what convertBmpToMono asks for, which then
    // clears it and writes header and pixels itself.
    int r = buildBmpFile(&blank, source.width(), source.height(), 1);
    if (r != 0) return r;
    File output(blank.file);
    File greyOwned;
    // At 8 bits this is a view of the source and owns nothing; only the copy made from 24 bits
    // goes into greyOwned.
    BmpImage grey = source;
    if (source.bits() == 24) {
        if ((r = convertToGrey8(source, &grey)) != 0) return r;
        greyOwned.reset(grey.file);
    }
    unsigned int capacity = blank.fileSize();
    // The grey picture's own length, from its checked layout (never a size field of the file).
    const auto greyLength = static_cast<unsigned int>(grey.pixels - grey.file) + grey.stride() * grey.height();
    r = convertBmpToMono(grey.file, greyLength, output.get(), &capacity);
    if (r != 0) return r;
    *file = output.release();
    *size = capacity;
    return 0;
}

int CommandMethord::convertBmpForPrinter(const unsigned char* bmp, unsigned int length, unsigned char** file,
                                         unsigned int* size, int mode, int threshold) {
    if (!bmp || !file || !size) return 3;
    // Without this check a -1 in mode 3 would reach thresholdToMono and be taken as a request for
    // the automatic threshold.
    if (mode == 3 && (threshold < 0 || threshold > 255)) return 3;
    BmpImage source{};
    int r = readBmpHeader(&source, bmp, length);
    if (r != 0) return r;
    if (mode == 1) return ditherToMono(source, file, size);
    BmpImage mono{};
    // Mode 2 is automatic; any mode other than 1 and 2 uses the threshold given.
    r = thresholdToMono(source, &mono, mode == 2 ? -1 : threshold);
    if (r != 0) return r;
    *file = mono.file;
    *size = mono.fileSize();
    return 0;
}

bool CommandMethord::isMonoPcx(const unsigned char* bytes, unsigned int length) {
    // Byte 65 is the last one read, so 66 bytes are the least. One bit per pixel in byte 3 and one
    // plane in byte 65 make a PCX monochrome.
    return bytes && length > 65 && bytes[0] == 0x0A && bytes[3] == 1 && bytes[65] == 1;
}
