// The unit conversions, the picture and pixel functions and the item previews.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BoundImageSdk.h"
#include "TestPictures.h"

TEST(ImageSdkUnits, ConvertBetweenMillimetresDotsAndInches) {
    auto& sdk = imageSdk();
    // Each row takes the nearest dot: 40 x 11.81 = 472.4 gives 472, 0.06 x 8 = 0.48 gives 0 and
    // 0.07 x 8 = 0.56 gives 1. A negative length keeps its sign, and 1e30 is held at the largest
    // int because the product does not fit.
    struct {
        float mm, dotsPerMm;
        int dots;
    } toDots[] = {{50, 8, 400}, {40, 11.81f, 472}, {0.06f, 8, 0}, {0.07f, 8, 1}, {-1, 8, -8}, {1e30f, 8, 2147483647}};
    for (const auto& c : toDots) EXPECT_EQ(sdk.mmToPixel(c.mm, c.dotsPerMm), c.dots) << c.mm << " at " << c.dotsPerMm;
    EXPECT_FLOAT_EQ(sdk.pixelToMm(472, 11.81f), 472 / 11.81f);
    // A resolution of zero has no meaningful length, so the result is 0 and not an infinity.
    EXPECT_FLOAT_EQ(sdk.pixelToMm(10, 0), 0);
    EXPECT_FLOAT_EQ(sdk.mmToInch(25.4f), 1);
    EXPECT_FLOAT_EQ(sdk.inchToMm(2), 50.8f);
    // The multiple is dots over millimetres, 400 / 50 = 8; a width of zero gives 0 in the next
    // check.
    EXPECT_FLOAT_EQ(sdk.getDisplayMultiple(50, 400), 8);
    EXPECT_FLOAT_EQ(sdk.getDisplayMultiple(0, 400), 0);
    int w = 0, h = 0;
    EXPECT_EQ(sdk.getPrinterImageSize(40, 30, 11.81f, &w, &h), 0);
    EXPECT_EQ(w, 472);
    EXPECT_EQ(h, 354);
    // A side of zero is refused through the return value, -1.
    EXPECT_EQ(sdk.getPrinterImageSize(0, 30, 8, &w, &h), -1);
}

TEST(ImageSdkPictures, GetImageSizeGivesHeightFirstAndZeroForABadPicture) {
    int h = -1, w = -1;
    // The sides differ, 48 against 24, so an exchange of the two outputs would show.
    EXPECT_EQ(imageSdk().getImageSize(toBase64(writeJpeg(TestPicture::quarter(48, 24))).c_str(), &h, &w), 0);
    EXPECT_EQ(h, 24);
    EXPECT_EQ(w, 48);
    // h and w still hold 24 and 48 from the call above, so the zeros below prove that a failed
    // call overwrites them.
    EXPECT_EQ(imageSdk().getImageSize("not base64!", &h, &w), -1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(imageSdk().getImageSize(nullptr, &h, &w), -1);
}

TEST(ImageSdkPictures, ToneCropAndMarginWorkOnPixels) {
    auto& sdk = imageSdk();
    const std::vector<uint8_t> grey = {0, 100, 127, 128, 200, 255};
    ImageSdkStatus status{0, "No error!"};
    // The limit itself counts as white: with 128, the value 127 becomes 0 and 128 becomes 255.
    unsigned char* t = sdk.thresholdImageProcess(grey.data(), 6, 1, 128, &status);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(t, t + 6), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    // Buffers returned by the library belong to the caller and go back through freeImageData, once
    // their contents have been checked.
    sdk.freeImageData(t);

    // Dithering a mid grey gives about half the dots black.
    const std::vector<uint8_t> mid(64 * 64, 128);
    unsigned char* d = sdk.gradientImageProcess(mid.data(), 64, 64, &status);
    ASSERT_NE(d, nullptr);
    int black = 0;
    for (int i = 0; i < 64 * 64; ++i) {
        EXPECT_TRUE(d[i] == 0 || d[i] == 255);
        black += d[i] == 0;
    }
    // Of 4096 pixels 2048 should be black; the tolerance is 4096 / 20 = 204, so the exact dither
    // pattern is left open.
    EXPECT_NEAR(black, 64 * 64 / 2, 64 * 64 / 20);
    sdk.freeImageData(d);

    const std::vector<uint8_t> page(10 * 4, 0);
    // The order is top, right, bottom, left. From 10 x 4 pixels this leaves 10 - 2 - 3 = 5 columns
    // and 4 - 1 - 0 = 3 rows.
    const int crop[4] = {1, 2, 0, 3};
    int w = 0, h = 0;
    unsigned char* c = sdk.imageCrop(page.data(), 10, 4, crop, &w, &h, &status);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    sdk.freeImageData(c);
    // Same order as the crop, but the page keeps its 10 x 4 size: the top row and the two left
    // columns are painted white over the black page, which is why the indexes below still step by
    // 10.
    const int margin[4] = {1, 0, 0, 2};
    unsigned char* m = sdk.imageMarginPro(page.data(), 10, 4, margin, &status);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[5], 255);        // top row
    EXPECT_EQ(m[10 + 1], 255);   // left band
    EXPECT_EQ(m[10 + 2], 0);
    sdk.freeImageData(m);

    // Missing pixels and a missing crop array are both refused with a null result and status code
    // 1.
    EXPECT_EQ(sdk.thresholdImageProcess(nullptr, 6, 1, 128, &status), nullptr);
    EXPECT_EQ(status.code, 1);
    EXPECT_EQ(sdk.imageCrop(page.data(), 10, 4, nullptr, &w, &h, &status), nullptr);
    EXPECT_EQ(status.code, 1);
}

TEST(ImageSdkPictures, DrawBitmapScalesAndTurnsAPictureToThePage) {
    int w = 0, h = 0;
    ImageSdkStatus status{0, "No error!"};
    // 80 x 40 is the size before the turn, so the quarter turn returns a page 40 wide and 80 high.
    unsigned char* p = imageSdk().drawBitmap(toBase64(writeBmp24(TestPicture::quarter(8, 4))).c_str(), 90, 80, 40, &w,
                                             &h, &status);
    ASSERT_NE(p, nullptr) << status.info;
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 80);
    EXPECT_EQ(p[0 * 40 + 39], 0);  // black quarter now top-right
    EXPECT_EQ(p[0 * 40 + 0], 255);
    imageSdk().freeImageData(p);
}

TEST(ImageSdkPictures, WritesPixelsToPngAndBmpFilesByTheirExtension) {
    const TestPicture picture = TestPicture::quarter(6, 4);
    ImageSdkStatus status{0, "No error!"};
    ASSERT_EQ(imageSdk().imageDataConvertToBitmapFile(picture.grey.data(), 6, 4, "image_sdk_out.png", &status), 0);
    std::ifstream png("image_sdk_out.png", std::ios::binary);
    // The empty braces stand for the end-of-stream iterator, so the whole file is read. PNG loses
    // nothing, so the pixels must come back identical.
    const TestPicture back = readPng(std::vector<uint8_t>(std::istreambuf_iterator<char>(png), {}));
    EXPECT_EQ(back.grey, picture.grey);
    std::remove("image_sdk_out.png");

    const std::string base64 = toBase64(writePng(picture));
    ASSERT_EQ(imageSdk().imageConvertToBitmapFile(base64.c_str(), "image_sdk_out.bmp", &status), 0);
    std::ifstream bmp("image_sdk_out.bmp", std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(bmp), {});
    std::remove("image_sdk_out.bmp");
    // An assertion that stops the test here, since the next line indexes the bytes.
    ASSERT_GT(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 'B');
    // Read back through the library's own decoder: same size.
    int h = 0, w = 0;
    EXPECT_EQ(imageSdk().getImageSize(toBase64(bytes).c_str(), &h, &w), 0);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);

    // A file that cannot be created gives -1 and status code 7.
    EXPECT_EQ(imageSdk().imageDataConvertToBitmapFile(picture.grey.data(), 6, 4, "/no/such/dir/x.bmp", &status), -1);
    EXPECT_EQ(status.code, 7);
}

TEST(ImageSdkPreviews, ImageItemPreviewsAndOtherItemsReportNotServed) {
    auto& sdk = imageSdk();
    const std::string item = R"({"type":"image","x":2,"y":3,"width":10,"height":5,"imageData":")" +
                             toBase64(writePng(TestPicture::quarter(20, 10))) + "\"}";
    float w = -1, h = -1, x = -1, y = -1;
    int error = -1;
    // At 4 dots per mm the 10 x 5 mm item becomes 40 x 20 pixels, twice the 20 x 10 source
    // picture. Position and size are handed back in millimetres, as the item gave them.
    char* preview = sdk.generateImagePreviewImage(item.c_str(), 4, &w, &h, &x, &y, &error);
    ASSERT_NE(preview, nullptr);
    // The preview is text, a PNG in Base64. Decoding makes a separate copy, so the library's
    // buffer can be freed straight afterwards.
    const TestPicture shown = readPng(fromBase64(preview));
    sdk.freeImageData(preview);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(shown.width, 40);
    EXPECT_EQ(shown.height, 20);
    EXPECT_FLOAT_EQ(w, 10);
    EXPECT_FLOAT_EQ(h, 5);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 3);

    // Items that cannot be drawn have no preview either: no font size for a text, no value for a
    // bar code; the image item's picture must decode.
    EXPECT_EQ(sdk.generateTextPreviewImage("{}", 8, 8, &w, &h, &x, &y, &error), nullptr);
    EXPECT_EQ(error, 3);
    float fontSize = -1;
    EXPECT_EQ(sdk.generateBarcodePreviewImage("{}", 8, &fontSize, &w, &h, &x, &y, &error), nullptr);
    EXPECT_EQ(error, 3);
    EXPECT_EQ(sdk.generateImagePreviewImage("{\"imageData\":\"@\"}", 8, &w, &h, &x, &y, &error), nullptr);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(sdk.barcodeFormatCheck(0, "123"), -1);
}

TEST(ImageSdkSetup, FontSetUpSucceedsAndVersionIsAFreeableText) {
    // A folder that does not exist is passed over; a named font file must be readable.
    ImageSdkStatus status{-9, "stale"};
    EXPECT_EQ(imageSdk().initImageProcessingDefault(nullptr, "/nonexistent/font", &status), 0);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(status.info, "No error!");
    // The reported path is the folder, a slash and the font name; with a null name, as above, no
    // file has to be read.
    EXPECT_EQ(imageSdk().initImageProcessingDefault("ZT001.ttf", "/nonexistent/font", &status), -1);
    EXPECT_EQ(status.code, 1);
    EXPECT_STREQ(status.info, "font file /nonexistent/font/ZT001.ttf cannot be read");
    char* version = imageSdk().getVersion();
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version).find("qvImageSdk"), std::string::npos);
    imageSdk().freeImageData(version);
}
