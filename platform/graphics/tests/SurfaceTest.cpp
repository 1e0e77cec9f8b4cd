// Surfaces, PNG round trips and the canvas's shapes, measured on the pixels drawn.
#include <gtest/gtest.h>

#include <vector>

#include "InkBox.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PictureDecoder.h"
#include "platform/graphics/PictureEncoder.h"
#include "platform/graphics/Surface.h"

using namespace platform::graphics;

TEST(PictureEncoder, GreyAndColourRoundTrip) {
    std::vector<uint8_t> grey(7 * 5);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(i * 7);
    const Picture back = PictureDecoder::decode(PictureEncoder::pngGrey(grey, 7, 5));
    ASSERT_EQ(back.width, 7);
    EXPECT_EQ(back.greyOnWhite(), grey);

    // A translucent surface pixel comes back as the same straight colour.
    Picture colours = Picture::filled(3, 2, 0xFFFFFFFFu);
    colours.argb[0] = 0x80FF0000u;
    colours.argb[4] = 0xFF123456u;
    const Picture again = PictureDecoder::decode(Surface::fromPicture(colours).toPng());
    EXPECT_EQ(again.at(1, 1), 0xFF123456u);
    EXPECT_EQ(again.at(0, 0) >> 24, 0x80u);
    EXPECT_NEAR(static_cast<int>((again.at(0, 0) >> 16) & 0xFF), 255, 1);

    EXPECT_THROW(PictureEncoder::pngGrey(grey, 6, 5), GraphicsError);

    // The grey BMP writer reads back the same (through the layer's own BMP reader).
    const Picture bmp = PictureDecoder::decode(PictureEncoder::bmpGrey(grey, 7, 5));
    EXPECT_EQ(bmp.sourceBits, 8);
    EXPECT_EQ(bmp.greyOnWhite(), grey);
}

TEST(Surface, SizesAreCheckedBeforeAllocating) {
    using K = GraphicsError::Kind;
    struct {
        int width, height;
        K kind;
    } cases[] = {{0, 5, K::BadArgument}, {-3, 5, K::BadArgument}, {Picture::kMaxSide + 1, 1, K::TooLarge},
                 {10000, 10000, K::TooLarge}};
    for (const auto& c : cases) {
        try {
            Surface s(Surface::Format::Argb32, c.width, c.height);
            ADD_FAILURE() << c.width << " x " << c.height << " accepted";
        } catch (const GraphicsError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.width << " x " << c.height;
        }
    }
}

TEST(Surface, BitRowsBecomeOpaqueBlackAndWhite) {
    // 10 dots a row in two bytes, rows 3 bytes apart; the padding bits and byte are never read.
    const uint8_t rows[] = {0x80, 0x40, 0xEE, 0x01, 0xFF, 0xEE};
    const Surface s = Surface::fromBits(rows, 10, 2, 3);
    const Picture p = s.toPicture();
    const std::vector<uint32_t> want = {
        0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000,
        0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFF000000,
    };
    EXPECT_EQ(p.argb, want);
    EXPECT_THROW(Surface::fromBits(rows, 10, 2, 1), GraphicsError);  // rows shorter than the width
    EXPECT_THROW(Surface::fromBits(nullptr, 10, 2, 3), GraphicsError);
}

TEST(Canvas, ShapesLandOnTheirPixels) {
    Surface surface(Surface::Format::Argb32, 100, 60);
    surface.clear(0xFFFFFFFFu);
    {
        Canvas canvas(surface);
        canvas.setAntialias(false);
        canvas.rectangle(10, 10, 30, 20);
        canvas.fill();
    }
    EXPECT_EQ(inkBox(surface.toGrey(), 100, 60), (InkBox{10, 10, 39, 29}));

    // A dashed horizontal line 2 px thick: dash 6 on, 4 off, from x 0.
    surface.clear(0xFFFFFFFFu);
    {
        Canvas canvas(surface);
        canvas.setAntialias(false);
        canvas.setLineWidth(2);
        canvas.setDash({6, 4});
        canvas.moveTo(0, 50);
        canvas.lineTo(100, 50);
        canvas.stroke();
    }
    const std::vector<uint8_t> grey = surface.toGrey();
    for (int x = 0; x < 100; ++x) EXPECT_EQ(grey[49 * 100 + x] < 128, x % 10 < 6) << x;
    EXPECT_THROW(Canvas(surface).setDash({3, 0}), GraphicsError);
}

TEST(Canvas, RoundCornersAreLimitedToHalfTheBox) {
    Surface surface(Surface::Format::A8, 40, 20);
    {
        Canvas canvas(surface);
        canvas.setAntialias(false);
        canvas.roundRectangle(0, 0, 40, 20, 100);  // radius 10 at most: a stadium
        canvas.fill();
    }
    const std::vector<uint8_t> grey = surface.toGrey();
    EXPECT_EQ(grey[0], 255);             // the corner stays clear
    EXPECT_EQ(grey[10 * 40 + 0], 0);     // the middle of the left end is inked
    EXPECT_EQ(grey[0 * 40 + 20], 0);     // the top edge's middle too
    EXPECT_EQ(inkBox(grey, 40, 20), (InkBox{0, 0, 39, 19}));
}

TEST(Canvas, PicturesAreScaledIntoTheirBox) {
    Picture picture = Picture::filled(2, 2, 0xFFFFFFFFu);
    picture.argb[0] = 0xFF000000u;  // the top-left pixel black
    Surface page(Surface::Format::Argb32, 50, 50);
    page.clear(0xFFFFFFFFu);
    {
        Canvas canvas(page);
        canvas.drawSurface(Surface::fromPicture(picture), 10, 20, 20, 20, Canvas::Filter::Nearest);
    }
    EXPECT_EQ(inkBox(page.toGrey(), 50, 50), (InkBox{10, 20, 19, 29}));
}
