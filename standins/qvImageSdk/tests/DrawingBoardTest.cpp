// The drawing board: the label JSON it builds, and that label printed and previewed as the
// server's picture print and preview requests use it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <string>

#include "BoundImageSdk.h"
#include "TestPictures.h"

namespace {

Json::Value boardLabel() {
    int length = -1;
    char* text = imageSdk().GenerateLableJson(&length);
    EXPECT_NE(text, nullptr);
    if (!text) return {};
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    const std::string copy(text, static_cast<size_t>(length));
    imageSdk().freeImageData(text);
    Json::Value label;
    EXPECT_TRUE(Json::Reader().parse(copy, label)) << copy;
    return label;
}

}  // namespace

// Runs first in its own process (CTest runs each test alone), before any board exists: there is
// no label yet, so the text is empty (the print server refuses a page on that).
TEST(DrawingBoard, DrawingBeforeTheBoardIsStartedAddsNothing) {
    const float dashes[2] = {1, 1};
    EXPECT_EQ(imageSdk().DrawLableLine(0, 0, 10, 1, 0, 0, dashes), -1);
    int length = -1;
    char* text = imageSdk().GenerateLableJson(&length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(text, "");
    imageSdk().freeImageData(text);
}

TEST(DrawingBoard, EachDrawCallAddsOneItemWithItsValues) {
    auto& sdk = imageSdk();
    ASSERT_EQ(sdk.InitDrawingBoard(50.5f, 30, 0, "ZT001.ttf"), 0);
    const bool style[4] = {true, false, true, true};
    const float dashes[2] = {3, 3};
    EXPECT_EQ(sdk.DrawLableText(1, 2, 20, 5, "Hello", "Sans", 3.5f, 90, 1, 2, 0, 0.1f, 1.2f, style), 0);
    EXPECT_EQ(sdk.DrawLableBarCode(0, 10, 40, 10, 20, "123456", 2.5f, 0, 3, 2), 0);
    EXPECT_EQ(sdk.DrawLableQrCode(30, 5, 15, 15, "https://example.com", 1, 0), 0);
    EXPECT_EQ(sdk.DrawLableLine(0, 28, 50, 0.5f, 0, 1, dashes), 0);
    EXPECT_EQ(sdk.DrawLableGraph(2, 2, 46, 26, 0, 0, 1, 0.3f, 0, dashes), 0);
    EXPECT_EQ(sdk.DrawLableGraph(5, 5, 10, 10, 1, 0, 0, 0.3f, 0, dashes), 0);
    EXPECT_EQ(sdk.DrawLableGraph(5, 5, 10, 10, -2, 0, 0, 0.3f, 0, dashes), -1);  // an unknown shape
    EXPECT_EQ(sdk.DrawLableImage("AAAA", 0, 0, 10, 10, 0, 0, 127), 0);

    const Json::Value label = boardLabel();
    EXPECT_EQ(label["width"].asDouble(), 50.5);
    EXPECT_EQ(label["height"].asDouble(), 30.0);
    EXPECT_EQ(label["fontPath"].asString(), "ZT001.ttf");
    const Json::Value& items = label["items"];
    ASSERT_EQ(items.size(), 7u);
    const char* types[] = {"text", "barcode", "qrcode", "line", "rectangle", "ellipse", "image"};
    for (Json::ArrayIndex i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]["type"].asString(), types[i]);
    EXPECT_EQ(items[0]["value"].asString(), "Hello");
    EXPECT_EQ(items[0]["letterSpacing"].asDouble(), 0.1);
    EXPECT_EQ(items[0]["rotate"].asInt(), 90);
    ASSERT_EQ(items[0]["fontStyle"].size(), 4u);
    for (Json::ArrayIndex i = 0; i < 4; ++i) EXPECT_EQ(items[0]["fontStyle"][i].asBool(), style[i]) << i;
    EXPECT_EQ(items[1]["codeType"].asInt(), 20);
    EXPECT_EQ(items[1]["textPosition"].asInt(), 2);
    EXPECT_EQ(items[2]["value"].asString(), "https://example.com");
    EXPECT_EQ(items[3]["dashwidth"][1].asDouble(), 3.0);
    EXPECT_EQ(items[4]["cornerRadius"].asDouble(), 1.0);
    EXPECT_EQ(items[6]["imageData"].asString(), "AAAA");
    EXPECT_EQ(items[6]["imageProcessingValue"].asDouble(), 127.0);

    // A new board starts empty.
    ASSERT_EQ(sdk.InitDrawingBoard(20, 10, 0, ""), 0);
    EXPECT_EQ(boardLabel()["items"].size(), 0u);
}

// The picture print: the board takes the picture's own size at the printer's dots per mm, and
// the page printed from the board's label is the picture again.
TEST(DrawingBoard, PicturePrintedFromTheBoardComesBackDotForDot) {
    auto& sdk = imageSdk();
    const TestPicture picture = TestPicture::make(384, 240, [](int x, int y) { return (x / 16 + y / 8) % 3 == 0; });
    const std::string base64 = toBase64(writePng(picture));
    int height = 0, width = 0;
    ASSERT_EQ(sdk.getImageSize(base64.c_str(), &height, &width), 0);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(width, 384);
    const int w = static_cast<int>(width / 8.0), h = static_cast<int>(height / 8.0);  // 48 x 30 mm
    sdk.InitDrawingBoard(static_cast<float>(w), static_cast<float>(h), 0, "ZT001.ttf");
    sdk.DrawLableImage(base64.c_str(), 0, 0, static_cast<float>(w), static_cast<float>(h), 0, 0, 127.0f);
    int length = 0;
    char* text = sdk.GenerateLableJson(&length);
    ASSERT_NE(text, nullptr);
    const std::string label(text);
    sdk.freeImageData(text);

    const RenderedPage page = renderPage(label, jobText(w, h, 8, 0));
    ASSERT_NE(page.raw, nullptr) << page.status.info;
    ASSERT_EQ(page.width, 384);
    ASSERT_EQ(page.height, 240);
    EXPECT_EQ(page.pixels, picture.grey);

    // The preview of the same board at 4 pixels per mm is a PNG of half the size.
    ImageSdkStatus status{0, "No error!"};
    char* preview = sdk.generatePrintPreviewImage(label.c_str(), 4.0f, 8.0f, 0, &status);
    ASSERT_NE(preview, nullptr) << status.info;
    const TestPicture shown = readPng(fromBase64(preview));
    sdk.freeImageData(preview);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(shown.width, 192);
    EXPECT_EQ(shown.height, 120);
    EXPECT_EQ(shown.at(0, 0), 0);
    EXPECT_EQ(shown.at(8, 0), 255);
}

TEST(DrawingBoard, PreviewOfALabelWithoutSizeFails) {
    ImageSdkStatus status{0, "No error!"};
    EXPECT_EQ(imageSdk().generatePrintPreviewImage(R"({"items":[]})", 8, 8, 0, &status), nullptr);
    EXPECT_EQ(status.code, 3);
    EXPECT_NE(std::string(status.info).find("\"width\" and \"height\""), std::string::npos);
}
