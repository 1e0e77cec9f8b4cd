// The library's decoders on their own: Base64 forms, BMP layouts, transparency.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "Base64.h"
#include "BmpCodec.h"
#include "ImageError.h"
#include "PictureDecoder.h"
#include "TestPictures.h"

TEST(Base64Decode, AcceptsTheFormsClientsSend) {
    struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},         {"TWE=", "Ma"},          {"TWE", "Ma"},  // padding may be left out
        {"TQ==", "M"},           {"T W\r\nFu", "Man"},    {"", ""},
        {"data:image/png;base64,TWFu", "Man"},            {"-_8=", "\xfb\xff"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> out = Base64::decode(c.text);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.text;
    }
}

TEST(Base64Decode, RefusesMalformedText) {
    for (const char* text : {"TW=u", "T===", "TWFuT", "TWFu!", "=TWF", "data:image/png,TWFu", "TWE=x"}) {
        try {
            Base64::decode(text);
            ADD_FAILURE() << text << " was accepted";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.code(), ImageCode::BadPicture) << text;
        }
    }
}

TEST(Base64Encode, RoundTripsEveryLength) {
    std::vector<uint8_t> bytes;
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
        EXPECT_EQ(Base64::encode(bytes), toBase64(bytes));
        bytes.push_back(static_cast<uint8_t>(0xF0 + n));
    }
}

namespace {

// A BMP with a palette, written field by field.
std::vector<uint8_t> paletteBmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                                const std::vector<uint8_t>& rows) {
    auto put = [](std::vector<uint8_t>& out, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    std::vector<uint8_t> out{'B', 'M'};
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size()) * 4;
    put(out, offset + static_cast<uint32_t>(rows.size()), 4);
    put(out, 0, 4);
    put(out, offset, 4);
    put(out, 40, 4);
    put(out, static_cast<uint32_t>(width), 4);
    put(out, static_cast<uint32_t>(height), 4);
    put(out, 1, 2);
    put(out, static_cast<uint32_t>(bits), 2);
    put(out, 0, 4);
    put(out, static_cast<uint32_t>(rows.size()), 4);
    put(out, 0, 4);
    put(out, 0, 4);
    put(out, static_cast<uint32_t>(palette.size()), 4);
    put(out, 0, 4);
    for (uint32_t c : palette) put(out, c, 4);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
}

}  // namespace

TEST(BmpDecode, ReadsPaletteAndDirectColourLayouts) {
    // 1 bit, 10 x 2, bottom-up: the file's first row is the picture's last.
    const std::vector<uint8_t> oneBit = paletteBmp(10, 2, 1, {0x000000, 0xFFFFFF},
                                                   {0xFF, 0xC0, 0, 0, /* bottom */ 0x80, 0x00, 0, 0 /* top */});
    GreyImage image = BmpCodec::decode(oneBit.data(), oneBit.size());
    ASSERT_EQ(image.width(), 10);
    ASSERT_EQ(image.height(), 2);
    EXPECT_EQ(image.at(0, 0), 255);
    EXPECT_EQ(image.at(1, 0), 0);
    EXPECT_EQ(image.at(9, 1), 255);

    // 8 bits, top-down (negative height), a red palette entry becomes its grey.
    const std::vector<uint8_t> eightBit =
        paletteBmp(3, -2, 8, {0xFF0000, 0x000000, 0xFFFFFF}, {0, 1, 2, 0, 2, 1, 0, 0});
    image = BmpCodec::decode(eightBit.data(), eightBit.size());
    ASSERT_EQ(image.height(), 2);
    EXPECT_EQ(image.at(0, 0), 76);  // 0.299 x 255
    EXPECT_EQ(image.at(1, 0), 0);
    EXPECT_EQ(image.at(0, 1), 255);

    // Our own writer's output reads back the same.
    const TestPicture p = TestPicture::quarter(7, 5);
    const std::vector<uint8_t> written = BmpCodec::encode(GreyImage::fromPixels(p.grey.data(), 7, 5));
    EXPECT_EQ(BmpCodec::decode(written.data(), written.size()).pixels(), p.grey);
}

TEST(BmpDecode, RefusesHeadersThatPointOutsideTheFile) {
    const std::vector<uint8_t> good = writeBmp24(TestPicture::quarter(4, 4));
    struct {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {{"pixel offset beyond the end", 10, 0xFFFFFF00}, {"huge width", 18, 0x7FFFFFFF},
                 {"negative width", 18, 0xFFFFFFF0},              {"16 bits per pixel", 28, 16},
                 {"run-length compression", 30, 1},               {"height beyond the data", 22, 400}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < 4 && !(c.at == 28 && i >= 2); ++i) bad[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        EXPECT_THROW(PictureDecoder::decode(bad), ImageError) << c.name;
    }
}

TEST(PngDecode, TransparencyIsLaidOnWhite) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = 3;
    png.height = 1;
    png.format = PNG_FORMAT_GA;
    const uint8_t ga[] = {0, 0, 0, 255, 0, 128};  // transparent, opaque black, half black
    png_alloc_size_t size = 0;
    ASSERT_TRUE(png_image_write_get_memory_size(png, size, 0, ga, 0, nullptr));
    std::vector<uint8_t> file(size);
    ASSERT_TRUE(png_image_write_to_memory(&png, file.data(), &size, 0, ga, 0, nullptr));
    file.resize(size);
    const GreyImage image = PictureDecoder::decode(file);
    EXPECT_EQ(image.at(0, 0), 255);
    EXPECT_EQ(image.at(1, 0), 0);
    EXPECT_NEAR(image.at(2, 0), 127, 2);
}
