// Kept pages handed out as pixels and PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataUrl.h"
#include "PageReader.h"
#include "Tolvprint.h"
#include "platform/graphics/PictureDecoder.h"

namespace {

// The engine is shared by the whole process, so each test starts and ends with resetEngine: no
// job, no open printer and no kept pages carry over from one test to the next.
class PageExport : public ::testing::Test {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override { tolvtest::resetEngine(); }
};

TEST_F(PageExport, PixelFormatsHaveTheirHeaderAndByteOrder) {
    ASSERT_EQ(TvkStartJob(384, 240, 0, 0, 0, "#!#Preview"), 0);
    // One opaque pixel with three different colour bytes, so a swap of red and blue shows up in
    // the exported order.
    const uint8_t px[4] = {0x10, 0x20, 0x30, 0xFF};  // RGBA
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    for (int format : {32, 33}) {
        // A null buffer asks only for the size: 4 header bytes plus 384 x 240 x 4 = 368640 pixel
        // bytes.
        ASSERT_EQ(TvkGetPageImage(0, format, nullptr), 368644);
        std::vector<uint8_t> bytes(368644);
        ASSERT_EQ(TvkGetPageImage(0, format, reinterpret_cast<char*>(bytes.data())), 368644);
        // The header holds width and height, high byte first: 0x0180 = 384 and 0x00F0 = 240.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0x01, 0x80, 0x00, 0xF0}));
        const std::vector<uint8_t> first(bytes.begin() + 4, bytes.begin() + 8);
        const std::vector<uint8_t> second(bytes.begin() + 8, bytes.begin() + 12);
        if (format == 32) {
            EXPECT_EQ(first, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
        } else {
            EXPECT_EQ(first, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}));
        }
        // The neighbouring pixel was not drawn on, so it shows the preview background, opaque
        // white.
        EXPECT_EQ(second, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST_F(PageExport, PngFormatsAndTheirSizes) {
    ASSERT_EQ(TvkStartJob(50, 30, 0, 0, 0, "#!#Preview"), 0);
    std::vector<uint8_t> square(10 * 10 * 4, 0);
    // Only the fourth byte of each pixel is set, which turns the zeroed buffer into an opaque
    // black 10 x 10 square.
    for (size_t i = 3; i < square.size(); i += 4) square[i] = 0xFF;
    ASSERT_EQ(TvkDrawImageD(square.data(), static_cast<int>(square.size()), 32, 10, 0, 5, 5, 0, 0, 0), 0);
    // Ends page 0, so the next square lands on page 1. The two squares stand at different places,
    // so a page exported under the wrong index fails the pixel comparison below.
    ASSERT_EQ(TvkEndPage(), 0);
    ASSERT_EQ(TvkDrawImageD(square.data(), static_cast<int>(square.size()), 32, 10, 0, 30, 15, 0, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);

    for (int index : {0, 1, 0}) {  // the cache follows the index asked for
        const int n = TvkGetPageImage(index, 97, nullptr);
        ASSERT_GT(n, 0);
        std::vector<uint8_t> png(static_cast<size_t>(n));
        ASSERT_EQ(TvkGetPageImage(index, 97, reinterpret_cast<char*>(png.data())), n);
        // Base64 turns each started group of 3 bytes into 4 characters. For n = 100 that is 34 x 4
        // = 136; format 96 adds a closing NUL (137), format 95 also the 22-character prefix (159).
        const int b = (n + 2) / 3 * 4;
        ASSERT_EQ(TvkGetPageImage(index, 96, nullptr), b + 1);
        ASSERT_EQ(TvkGetPageImage(index, 95, nullptr), b + 23);
        // The filler is not zero, so the NUL checked at the end must have been written by the
        // call.
        std::string text(static_cast<size_t>(b + 1), '\x7F');
        ASSERT_EQ(TvkGetPageImage(index, 96, text.data()), b + 1);
        EXPECT_EQ(text.back(), '\0');
        EXPECT_EQ(text.substr(0, static_cast<size_t>(b)), tolv::DataUrl::base64Encode(png.data(), png.size()));
        std::string url(static_cast<size_t>(b + 23), '\x7F');
        ASSERT_EQ(TvkGetPageImage(index, 95, url.data()), b + 23);
        EXPECT_EQ(url.substr(0, 22), "data:image/png;base64,");
        EXPECT_EQ(url.substr(22, static_cast<size_t>(b)), text.substr(0, static_cast<size_t>(b)));
        EXPECT_EQ(url.back(), '\0');

        // The PNG decodes back to the page.
        const platform::graphics::Picture picture = platform::graphics::PictureDecoder::decode(png);
        // readPage goes through format 33, so the PNG is checked against the raw pixel export of
        // the same page.
        const tolvtest::PagePixels page = tolvtest::readPage(index);
        ASSERT_EQ(picture.width, page.width);
        ASSERT_EQ(picture.height, page.height);
        EXPECT_EQ(picture.argb, page.argb) << index;
    }
}

TEST_F(PageExport, TransparentPagesKeepTheirAlpha) {
    ASSERT_EQ(TvkStartJob(4, 4, 0, 0, 0, "#!#Transparent"), 0);
    const uint8_t px[4] = {0, 0, 0, 0xFF};
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 1, 1, 0, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    const tolvtest::PagePixels page = tolvtest::readPage(0);
    EXPECT_EQ(page.at(1, 1), 0xFF000000u);
    // Only the alpha byte is compared; the colour of a fully transparent pixel is left open.
    EXPECT_EQ(page.at(0, 0) >> 24, 0u);
    std::vector<uint8_t> png(static_cast<size_t>(TvkGetPageImage(0, 97, nullptr)));
    ASSERT_GT(TvkGetPageImage(0, 97, reinterpret_cast<char*>(png.data())), 0);
    const platform::graphics::Picture back = platform::graphics::PictureDecoder::decode(png);
    EXPECT_EQ(back.at(0, 0) >> 24, 0u);
    EXPECT_EQ(back.at(1, 1), 0xFF000000u);
}

}  // namespace
