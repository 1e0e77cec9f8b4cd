// The decoders against files made by the real encoders: every format, the indexed layouts,
// transparency, and files that lie about themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PictureFiles.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"

using namespace platform::graphics;

namespace {

// Takes the largest difference over the four bytes, alpha included, not their sum: 0xFF0000FF
// against 0xFF0C00FE differs by 12 in red and 1 in blue, giving 12. The casts to int come before
// the subtraction so that it can go negative.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {0, 8, 16, 24})
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

// Decodes the file only for the error it raises. If decoding succeeds, the failure is recorded
// here and Failed is returned, a kind that none of the callers expects, so their comparison fails
// too and prints the case. Exceptions of other types pass through and fail the test.
GraphicsError::Kind refusal(const std::vector<uint8_t>& file) {
    try {
        PictureDecoder::decode(file);
    } catch (const GraphicsError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "accepted";
    return GraphicsError::Kind::Failed;
}

}  // namespace

TEST(PictureDecoder, EveryFormatReadsTheSamePicture) {
    // Four colours in quarters aligned to JPEG's blocks: any mirror, turn, swapped channel or
    // lost row shows.
    const TestImage image = TestImage::make(32, 24, [](int x, int y) {
        // The split at row 16 of 24 is off centre on purpose of the check: an upside-down picture
        // would have its split at row 8.
        if (y < 16) return x < 16 ? 0xFF000000u : 0xFFFFFFFFu;
        return x < 16 ? 0xFF0000FFu : 0xFFFF0000u;
    });
    struct {
        const char* name;
        std::vector<uint8_t> file;
        PictureFormat format;
        int tolerance;  // JPEG is lossy,
        int edge;       // and its colours bleed a few pixels across the quarters' edges
    } cases[] = {
        {"PNG", pngFile(image), PictureFormat::Png, 0, 0},
        {"JPEG", jpegFile(image, 100), PictureFormat::Jpeg, 12, 3},
        {"BMP", bmp24File(image), PictureFormat::Bmp, 0, 0},
        {"TIFF", tiffFile(image), PictureFormat::Tiff, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PictureDecoder::formatOf(c.file.data(), c.file.size()), c.format);
        const Picture p = PictureDecoder::decode(c.file);
        ASSERT_EQ(p.width, 32);
        ASSERT_EQ(p.height, 24);
        ASSERT_EQ(p.argb.size(), 32u * 24);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                // With an edge of 3 this skips columns and rows 14 to 18, where JPEG mixes
                // neighbouring colours. With an edge of 0 nothing is skipped, as an absolute value
                // is never below 0.
                if (std::abs(x - 16) < c.edge || std::abs(y - 16) < c.edge) continue;
                ASSERT_LE(channelDistance(p.at(x, y), image.at(x, y)), c.tolerance) << x << "," << y;
            }
    }
}

TEST(PictureDecoder, IndexedFilesKeepPaletteAndIndices) {
    // 1 bit, 10 x 2, bottom-up: the file's first row is the picture's last.
    const std::vector<uint8_t> oneBit =
        bmpPaletteFile(10, 2, 1, {0x000000, 0xFFFFFF}, {0xFF, 0xC0, 0, 0, /* bottom */ 0x80, 0x00, 0, 0 /* top */});
    // Each row takes 4 bytes, the leftmost pixel in the highest bit. The second row stored, 0x80
    // 0x00, is the picture's top: index 1 (white), then nine of index 0. The first, 0xFF 0xC0,
    // holds ten set bits, so the pixel at 9,1 comes from the second byte.
    Picture p = PictureDecoder::decode(oneBit);
    ASSERT_EQ(p.width, 10);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.sourceBits, 1);
    EXPECT_EQ(p.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(p.at(1, 0), 0xFF000000u);
    EXPECT_EQ(p.indices[0], 1);
    EXPECT_EQ(p.indices[1], 0);
    EXPECT_EQ(p.at(9, 1), 0xFFFFFFFFu);

    // 8 bits, top-down (negative height): indices as stored, a red entry as its colour.
    const std::vector<uint8_t> eightBit =
        bmpPaletteFile(3, -2, 8, {0xFF0000, 0x000000, 0xFFFFFF}, {0, 1, 2, 0, 2, 1, 0, 0});
    // Rows of 3 one-byte pixels are padded to 4, so the fourth and eighth bytes given above must
    // not turn up among the indices.
    p = PictureDecoder::decode(eightBit);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(p.indices, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(p.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(p.greyOnWhite()[0], 76);  // 0.299 x 255

    // GIF: indices kept, the transparent index laid on white by greyOnWhite.
    const std::vector<uint8_t> gif = gifFile(4, 2, {0x000000, 0xFFFFFF, 0x00FF00}, {0, 1, 2, 3, 3, 2, 1, 0}, 3);
    // The three palette entries are rounded up to four by gifFile, which makes index 3 valid; its
    // entry is black, so a reader that ignored the transparency would give 0 instead of 255 in the
    // grey check below.
    EXPECT_EQ(PictureDecoder::formatOf(gif.data(), gif.size()), PictureFormat::Gif);
    p = PictureDecoder::decode(gif);
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(p.indices, (std::vector<uint8_t>{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_EQ(p.at(0, 0), 0xFF000000u);
    EXPECT_EQ(p.at(2, 0), 0xFF00FF00u);
    EXPECT_EQ(p.at(3, 0) >> 24, 0u);
    EXPECT_EQ(p.greyOnWhite()[3], 255);
}

TEST(PictureDecoder, PngTransparencyIsKeptAndLaidOnWhiteForGrey) {
    // The clear pixel has black colour bytes, so it becomes white in grey only if alpha is
    // applied. For the last one, alpha 0x80 is 128, and black over white leaves 255 - 128 = 127;
    // the tolerance of 1 allows for rounding.
    const TestImage image = TestImage::make(3, 1, [](int x, int) {
        return x == 0 ? 0x00000000u : x == 1 ? 0xFF000000u : 0x80000000u;  // clear, black, half black
    });
    const Picture p = PictureDecoder::decode(pngFile(image));
    EXPECT_EQ(p.at(1, 0), 0xFF000000u);
    EXPECT_EQ(p.at(2, 0) >> 24, 0x80u);
    const std::vector<uint8_t> grey = p.greyOnWhite();
    EXPECT_EQ(grey[0], 255);
    EXPECT_EQ(grey[1], 0);
    EXPECT_NEAR(grey[2], 127, 1);
}

TEST(PictureDecoder, RefusesMalformedFiles) {
    const std::vector<uint8_t> bmp = bmp24File(TestImage::quarter(4, 4));
    // Overwrites a little-endian field of the given byte count, as BMP and GIF store them. The
    // file is taken by value, so the shared originals stay intact for the next case.
    auto patched = [](std::vector<uint8_t> file, size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return file;
    };
    auto half = [](std::vector<uint8_t> file) {
        file.resize(file.size() / 2);
        return file;
    };
    // The same for PNG, which stores its numbers with the highest byte first.
    auto bigEndian = [](std::vector<uint8_t> file, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        return file;
    };
    const TestImage small = TestImage::quarter(8, 8);
    const std::vector<uint8_t> png = pngFile(small);
    const std::vector<uint8_t> gif = gifFile(8, 8, {0, 0xFFFFFF}, std::vector<uint8_t>(64, 1));
    using K = GraphicsError::Kind;
    // Offsets follow the file layouts. BMP: 10 pixel offset, 14 header size, 18 width, 22 height,
    // 28 bits, 30 compression, 46 palette count. PNG: width at 16, after the 8-byte signature and
    // the chunk's length and type. GIF: screen size at 6; the frame size follows 13 bytes of
    // header and screen, 6 of palette (two entries) and 5 of separator and position. The GIF sizes
    // patch width and height at once, as two 16-bit halves of one value.
    struct {
        const char* name;
        std::vector<uint8_t> file;
        K kind;
    } cases[] = {
        {"empty", {}, K::BadPicture},
        {"unknown first bytes", {'G', 'I', 'F', '8'}, K::BadPicture},
        {"BMP pixel offset beyond the end", patched(bmp, 10, 0xFFFFFF00, 4), K::BadPicture},
        {"BMP huge width", patched(bmp, 18, 0x7FFFFFFF, 4), K::TooLarge},
        {"BMP negative width", patched(bmp, 18, 0xFFFFFFF0, 4), K::BadPicture},
        {"BMP 2 bits per pixel", patched(bmp, 28, 2, 2), K::BadPicture},
        {"BMP run-length compression", patched(bmp, 30, 1, 4), K::BadPicture},
        {"BMP height beyond the data", patched(bmp, 22, 400, 4), K::BadPicture},
        {"BMP header size 20", patched(bmp, 14, 20, 4), K::BadPicture},
        {"BMP cut in its header", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 20), K::BadPicture},
        {"BMP palette beyond the end", patched(bmpPaletteFile(2, 1, 8, {0, 0xFFFFFF}, {0, 1, 0, 0}), 46, 200, 4),
         K::BadPicture},
        {"PNG cut in half", half(png), K::BadPicture},
        {"PNG 30000 wide", bigEndian(png, 16, 30000), K::BadPicture /* the header CRC no longer matches */},
        {"JPEG cut in half", half(jpegFile(small)), K::BadPicture},
        {"GIF cut in half", half(gif), K::BadPicture},
        {"GIF screen 60000 x 60000", patched(gif, 6, 60000 | 60000u << 16, 4), K::TooLarge},
        {"GIF frame beyond the limit", patched(gif, 13 + 6 + 5, 60000 | 60000u << 16, 4), K::TooLarge},
        {"TIFF cut in half", half(tiffFile(small)), K::BadPicture},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it.
    for (const auto& c : cases) EXPECT_EQ(refusal(c.file), c.kind) << c.name;
}

TEST(PictureDecoder, JpegAndTiffBeyondTheLimitAreRefusedBeforeDecoding) {
    // A JPEG whose frame header announces 30000 x 30000 (the SOF0 segment patched).
    std::vector<uint8_t> jpeg = jpegFile(TestImage::quarter(8, 8));
    // Starts after the two-byte start marker; the bound keeps i + 8, the last byte patched, inside
    // the file.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // After the marker come two bytes of length and one of precision, then height and
            // width, high byte first: 30000 is 117 * 256 + 48. Only the header changes, so the
            // refusal has to come from the announced size.
            jpeg[i + 5] = jpeg[i + 7] = 30000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 30000 & 0xFF;
            break;
        }
    EXPECT_EQ(refusal(jpeg), GraphicsError::Kind::TooLarge);

    // A TIFF of 30000 x 1 written for real: within no single bound but the side limit.
    const TestImage wide = TestImage::make(Picture::kMaxSide + 1, 1, [](int, int) { return 0xFFFFFFFFu; });
    EXPECT_EQ(refusal(tiffFile(wide)), GraphicsError::Kind::TooLarge);
}
