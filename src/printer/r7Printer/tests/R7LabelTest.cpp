// A real label through the R7's page shaping: text, thin lines and a QR code (the drawing
// library's barcode engine) across the 200-row marks, sparse rows as dot positions and dense ones
// as bitmaps. The simulator's copy equals the page sent, and zxing-cpp reads the QR code back.
#include <algorithm>
#include <string>

#include "BitCanvas.h"
#include "Decoders.h"
#include "QrCode.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Surface.h"
#include "platform/graphics/TextLayout.h"
#include "src/printer/r7Printer/tests/R7Bench.h"

namespace {

using namespace tolv::barcode;

constexpr int kWidth = 384;
constexpr int kRows = 520;
constexpr int kTop = 24;  // blank rows above the label

void drawText(R7Page& page, const std::string& text, int x, int y) {
    platform::graphics::Surface surface(platform::graphics::Surface::Format::A8, kWidth, 60);
    {
        platform::graphics::Canvas canvas(surface);
        canvas.setAntialias(false);
        canvas.setColour(0xFF000000);
        platform::graphics::TextStyle style;
        style.sizePx = 28;
        style.antialias = false;
        platform::graphics::TextLayout layout(text, style);
        layout.drawAt(canvas, 0, 0);
    }
    surface.flush();
    const std::vector<uint8_t> grey = surface.toGrey();
    for (int yy = 0; yy < 60 && y + yy < page.rows; ++yy)
        for (int xx = 0; xx + x < kWidth; ++xx)
            if (grey[static_cast<size_t>(yy) * kWidth + xx] < 128) page.set(x + xx, y + yy);
}

void drawQr(R7Page& page, const std::string& data, int x, int y) {
    BarcodeSettings settings;
    settings.qrModuleSize = 4;
    QRSymbol* s = QRSymbol::create(&settings, 0, 0, 0, 1);
    ASSERT_EQ(QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()), 0,
                                   0, 0),
              0);
    s->originX = 0;
    s->originY = 0;
    const uint16_t stride = BitCanvas::strideFor(s->width);
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * s->height, 0);
    BitCanvas canvas(bits.data(), s->width, s->height, stride);
    ASSERT_EQ(QrCode::renderQRCode(s, &canvas), 0);
    for (int yy = 0; yy < s->height; ++yy)
        for (int xx = 0; xx < s->width; ++xx)
            if (bits[static_cast<size_t>(yy) * stride + xx / 8] & (0x80 >> (xx % 8))) page.set(x + xx, y + yy);
}

}  // namespace

TEST_F(R7Bench, LabelOfTextLinesAndQrCode) {
    startR7();
    R7Page page(kRows, kWidth);
    drawText(page, "R7 Label 42", 10, kTop);
    for (int y = kTop + 60; y < kRows - 30; ++y) {
        page.set(4, y);  // a thin frame: two dots a row
        page.set(kWidth - 5, y);
    }
    for (int x = 4; x < kWidth - 4; ++x) page.set(x, kTop + 60);  // a rule: one dense row
    const std::string data = "https://label.example/r7?id=20240517-0042";
    ASSERT_NO_FATAL_FAILURE(drawQr(page, data, 100, 150));
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page.bytes, kRows, kWidth, 1, 1), 1);
    ASSERT_TRUE(sim->waitForPages(1, 4000));
    const qvsim::SimPage got = sim->pages()[0];
    EXPECT_TRUE(samePicture(got, page, kRows - 30));
    EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    // Sparse rows (the frame, the text's edges) and dense ones (the rule, the code) both occur.
    EXPECT_GT(sent(0x83), 10u);
    EXPECT_GT(sent(0x85), 10u);
    int firstPrinted = 0;
    while (firstPrinted < kRows && std::all_of(page.bytes.begin() + firstPrinted * page.stride(),
                                               page.bytes.begin() + (firstPrinted + 1) * page.stride(),
                                               [](uint8_t b) { return b == 0; }))
        ++firstPrinted;
    EXPECT_GE(firstPrinted, kTop);
    EXPECT_EQ(sim->frames(0x1E)[0].data, (Bytes{0x00, static_cast<uint8_t>(firstPrinted)}));
    const auto grey = test::GreyImage::fromBits(got.data.data(), got.bytesPerRow * 8, got.rows, got.bytesPerRow, 16);
    const test::Decoded d = test::decodeZxing(grey, "QRCode");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, data);
}
