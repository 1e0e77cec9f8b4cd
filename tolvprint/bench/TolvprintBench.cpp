// Pages per second through the label drawing library, beside the same work done directly with
// cairo, pango and the barcode engine in the same run, so the library's own cost shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Tolvprint.h"
#include "barcode/Barcode1D.h"
#include "barcode/BitCanvas.h"
#include "barcode/QrCode.h"
#include "barcode/QRSymbol.h"
#include "platform/Memory.h"
#include "platform/graphics/bench/CairoReference.h"
#include "platform/graphics/tests/Paragraph.h"

namespace {

using platform::graphics::bench::CairoReference;

constexpr int kPictureW = 832;
constexpr int kPictureH = 1200;
constexpr int kPageW = 800;
constexpr int kPageH = 1152;

// A photograph-like picture: smooth gradients with a few sharp edges.
const std::vector<uint32_t>& picture() {
    static const std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kPictureW) * kPictureH);
        for (int y = 0; y < kPictureH; ++y)
            for (int x = 0; x < kPictureW; ++x) {
                const uint32_t r = static_cast<uint32_t>(x * 255 / kPictureW);
                const uint32_t g = static_cast<uint32_t>(y * 255 / kPictureH);
                const uint32_t b = ((x / 64 + y / 64) & 1) ? 200 : 40;
                p[static_cast<size_t>(y) * kPictureW + x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        return p;
    }();
    return pixels;
}

int pngOfPage(std::vector<char>& buffer) {
    const int size = TvkGetPageImage(0, 97, nullptr);
    buffer.resize(static_cast<size_t>(size > 0 ? size : 0));
    return size > 0 ? TvkGetPageImage(0, 97, buffer.data()) : size;
}

void PicturePageTolvprint(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture();
    std::vector<char> png;
    for (auto _ : state) {
        TvkStartJob(kPageW, kPageH, 0, 0, 0, "#!#Preview");
        TvkDrawImageD(pixels.data(), static_cast<int>(pixels.size() * 4), 33, kPictureW, 0, 0, 0, kPageW, kPageH, 128);
        TvkCommitJob();
        benchmark::DoNotOptimize(pngOfPage(png));
    }
    state.SetItemsProcessed(state.iterations());
}

void PicturePageCairo(benchmark::State& state) {
    const std::vector<uint32_t>& pixels = picture();
    for (auto _ : state) {
        std::vector<uint8_t> png =
            CairoReference::picturePage(pixels, kPictureW, kPictureH, 128, kPageW, kPageH, kPageW, kPageH);
        benchmark::DoNotOptimize(png.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The label: a text box, a Code 128 with its text, a QR code and a rectangle, 60 x 40 mm.
void LabelTolvprint(benchmark::State& state) {
    std::vector<char> png;
    for (auto _ : state) {
        TvkStartJob(480, 320, 0, 0, 0, "#!#Preview");
        TvkDrawText("Order 4711 / shelf B-12", 20, 16, 440, 40, "DejaVu Sans", 0, 0);
        TvkDraw1DBarcode("ORD-4711-B12", 28, 20, 80, 0, 120, 24);
        TvkDraw2DQRCode("https://example.com/o/4711", 330, 80, 0, 0);
        TvkDrawRectangle(4, 4, 472, 312, 4);
        TvkCommitJob();
        benchmark::DoNotOptimize(pngOfPage(png));
    }
    state.SetItemsProcessed(state.iterations());
}

struct NoText : tolv::barcode::TextMeasurer {
    int measureTextWidth(const char*, int n) override { return 12 * n; }
    int measureTextHeight() override { return 24; }
};

void LabelCairo(benchmark::State& state) {
    using namespace tolv::barcode;
    NoText owner;
    BarcodeSettings settings;
    settings.barHeight = 94;
    settings.barcodeTextHeight = 24;
    const char* data = "ORD-4711-B12";
    const char* qrData = "https://example.com/o/4711";
    for (auto _ : state) {
        BarcodeSymbol* bars = BarcodeSymbol::create(&settings, &owner, 0);
        Barcode1D::encodeBarcode1D(bars, 28, reinterpret_cast<const uint8_t*>(data), static_cast<int>(std::strlen(data)), 0);
        const int barStride = BitCanvas::strideFor(bars->width);
        std::vector<uint8_t> barRows(static_cast<size_t>(barStride) * bars->height, 0);
        BitCanvas barCanvas(barRows.data(), bars->width, bars->height, static_cast<uint16_t>(barStride));
        bars->originX = bars->originY = 0;
        Barcode1D::renderBarcodeSymbol(bars, &barCanvas);
        const CairoReference::Bits first{barRows.data(), bars->width, bars->height, barStride, 20, 80};
        QRSymbol* qr = QRSymbol::create(&settings, 0, 1, 0, 0);
        QrCode::encodeQRCode(qr, reinterpret_cast<const uint8_t*>(qrData), static_cast<int>(std::strlen(qrData)), 0, 0, 0);
        const int qrStride = BitCanvas::strideFor(qr->width);
        std::vector<uint8_t> qrRows(static_cast<size_t>(qrStride) * qr->height, 0);
        BitCanvas qrCanvas(qrRows.data(), qr->width, qr->height, static_cast<uint16_t>(qrStride));
        qr->originX = qr->originY = 0;
        QrCode::renderQRCode(qr, &qrCanvas);
        const CairoReference::Bits second{qrRows.data(), qr->width, qr->height, qrStride, 330, 80};
        std::vector<uint8_t> png = CairoReference::labelPage(480, 320, "Order 4711 / shelf B-12", "DejaVu Sans", 30, 20,
                                                             16, first, second, 4, 4, 472, 312, 4);
        benchmark::DoNotOptimize(png.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// A long text fitted to a large box from the box height (the largest font): a word with no place
// to break but between characters, of state.range(0) characters, in 2400 x 4800 dots; prose of
// 51855 characters in 4800 x 4800.
void FitText(benchmark::State& state, const std::string& text, int width, int height) {
    for (auto _ : state) {
        TvkStartJob(width, height, 0, 0, 0, "#!#Preview");
        benchmark::DoNotOptimize(TvkDrawText(text.c_str(), 0, 0, width, height, "DejaVu Sans", 0, 0));
        TvkCommitJob();
    }
    state.SetItemsProcessed(state.iterations());
}

void LongWordFitTolvprint(benchmark::State& state) {
    FitText(state, longWord(static_cast<size_t>(state.range(0))), 2400, 4800);
}

void ProseFitTolvprint(benchmark::State& state) { FitText(state, paragraph(16), 4800, 4800); }

BENCHMARK(PicturePageTolvprint)->Unit(benchmark::kMillisecond);
BENCHMARK(PicturePageCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(LabelTolvprint)->Unit(benchmark::kMillisecond);
BENCHMARK(LabelCairo)->Unit(benchmark::kMillisecond);
BENCHMARK(LongWordFitTolvprint)->Arg(2000)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ProseFitTolvprint)->Unit(benchmark::kMillisecond);

}  // namespace

// The library runs inside the print server, whose heap keeps freed page-sized blocks for reuse
// (first thing in its main). The benchmark runs under the same policy: without it, which side
// of a pair pays for faulting fresh pages in depends on what the benchmark before it left free.
int main(int argc, char** argv) {
    platform::Memory::keepFreedForReuse();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
