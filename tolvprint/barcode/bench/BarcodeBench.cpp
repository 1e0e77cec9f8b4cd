// Symbols per second of the engine (encode + render into a 1-bit canvas) beside Debian's libzint
// (ZBarcode_Encode + ZBarcode_Buffer) on the same data in the same run.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>

#include <string>
#include <vector>

#include "Barcode1D.h"
#include "BarcodeSymbol.h"
#include "Pdf417.h"
#include "QrCode.h"
#include "tools/benchRatio/RatioReporter.h"

using namespace tolv::barcode;

namespace {

// A text height of 0 means no text, so the engine is timed on bars alone.
class NoText : public TextMeasurer {
public:
    int measureTextWidth(const char*, int length) override { return 7 * length; }
    int measureTextHeight() override { return 0; }
};

// Repeatable data without a random source. The binary form starts 11, 48, 85 and, as 37 is odd,
// runs through all 256 byte values before repeating; the text form starts a, h, o, v and runs
// through all 26 letters. Lower-case letters are outside the QR alphanumeric set, so they need
// byte mode.
std::string sample(size_t n, bool binary) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += binary ? static_cast<char>((i * 37 + 11) & 0xFF) : static_cast<char>('a' + (i * 7) % 26);
    return s;
}

const std::string kCode128 = "Label 2024-ABC/12345";  // 20 characters
// Twelve digits: the thirteenth of an EAN-13, the check digit, is left out.
const std::string kEan13 = "590123412345";

void engine1D(benchmark::State& state, int type, const std::string& data) {
    BarcodeSettings settings;
    NoText owner;
    // Allocated once outside the timed loop, so the cost of the buffer is not measured.
    std::vector<uint8_t> canvasBytes(64 * 1024);
    for (auto _ : state) {
        BarcodeSymbol* s = BarcodeSymbol::create(&settings, &owner, 0);
        Barcode1D::encodeBarcode1D(s, type, reinterpret_cast<const uint8_t*>(data.data()),
                                   static_cast<int>(data.size()), 0);
        uint16_t stride = BitCanvas::strideFor(s->width);
        // Clears only the bytes this symbol covers; otherwise dots from the previous iteration
        // would remain. The clearing is part of the measured time.
        std::fill_n(canvasBytes.begin(), static_cast<size_t>(stride) * s->height, 0);
        BitCanvas canvas(canvasBytes.data(), s->width, s->height, stride);
        Barcode1D::renderBarcodeSymbol(s, &canvas);
        benchmark::DoNotOptimize(canvasBytes.data());
    }
    // One symbol per iteration, so items_per_second is the symbols per second that main compares.
    state.SetItemsProcessed(state.iterations());
}

void engineQr(benchmark::State& state, int version, const std::string& data) {
    BarcodeSettings settings;
    std::vector<uint8_t> canvasBytes(512 * 1024);
    for (auto _ : state) {
        QRSymbol* s = QRSymbol::create(&settings, 0, version, 0, 1);
        QrCode::encodeQRCode(s, reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()), 0, 0, 0);
        // A symbol of another size would make the comparison with libzint meaningless.
        // SkipWithError does not leave the loop body, so the current iteration still renders.
        if (s->version != version) state.SkipWithError("unexpected version");
        uint16_t stride = BitCanvas::strideFor(s->width);
        std::fill_n(canvasBytes.begin(), static_cast<size_t>(stride) * s->height, 0);
        BitCanvas canvas(canvasBytes.data(), s->width, s->height, stride);
        QrCode::renderQRCode(s, &canvas);
        benchmark::DoNotOptimize(canvasBytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Uses no canvas: the bitmap comes from pdf417PaintCode itself, and each iteration pays for its
// own init and free.
void enginePdf417(benchmark::State& state, const std::string& data) {
    Pdf417Params p{};
    for (auto _ : state) {
        Pdf417::pdf417Init(&p);
        p.text = data.data();
        // The length field has 16 signed bits, so the sample must stay below 32768 bytes; 500
        // fits.
        p.textLength = static_cast<int16_t>(data.size());
        Pdf417::pdf417PaintCode(&p);
        benchmark::DoNotOptimize(p.bitmap);
        Pdf417::pdf417Free(&p);
    }
    state.SetItemsProcessed(state.iterations());
}

// Creating and deleting the symbol is timed too. For QR codes option1 is the error correction
// level, where 2 means M, and option2 is the version; -1 and 0 leave the choice to libzint.
void zint(benchmark::State& state, int symbology, int option1, int option2, const std::string& data) {
    for (auto _ : state) {
        zint_symbol* s = ZBarcode_Create();
        s->symbology = symbology;
        s->option_1 = option1;
        s->option_2 = option2;
        s->input_mode = DATA_MODE;
        int rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        // Codes below ZINT_ERROR are at most warnings and still yield a symbol. A failed encode
        // skips the buffer step and reaches the check below with its own code.
        if (rc < ZINT_ERROR) rc = ZBarcode_Buffer(s, 0);
        // errtxt belongs to the symbol, so it is read before ZBarcode_Delete.
        if (rc >= ZINT_ERROR) state.SkipWithError(s->errtxt);
        benchmark::DoNotOptimize(s->bitmap);
        ZBarcode_Delete(s);
    }
    state.SetItemsProcessed(state.iterations());
}

// The samples do not fill their versions: 60 bytes would also fit version 4-M, which holds 62. The
// version is therefore passed explicitly to both libraries.
const std::string kQr5 = sample(60, false);     // version 5-M holds 84 bytes
const std::string kQr20 = sample(500, false);   // version 20-M holds 666 bytes
const std::string kQr40 = sample(2000, false);  // version 40-M holds 2331 bytes
const std::string kPdf = sample(500, true);

}  // namespace

// Each engine case is paired with a zint case of the same name on the same data. main looks
// results up by function and case name, as in engine1D/EAN13 and zint/EAN13, so a rename has to be
// made there too.
BENCHMARK_CAPTURE(engine1D, Code128_20chars, 28, kCode128);
BENCHMARK_CAPTURE(zint, Code128_20chars, BARCODE_CODE128, -1, 0, kCode128);
BENCHMARK_CAPTURE(engine1D, EAN13, 22, kEan13);
BENCHMARK_CAPTURE(zint, EAN13, BARCODE_EANX, -1, 0, kEan13);
BENCHMARK_CAPTURE(engineQr, QR_v5_M, 5, kQr5);
BENCHMARK_CAPTURE(zint, QR_v5_M, BARCODE_QRCODE, 2, 5, kQr5);
BENCHMARK_CAPTURE(engineQr, QR_v20_M, 20, kQr20);
BENCHMARK_CAPTURE(zint, QR_v20_M, BARCODE_QRCODE, 2, 20, kQr20);
BENCHMARK_CAPTURE(engineQr, QR_v40_M, 40, kQr40);
BENCHMARK_CAPTURE(zint, QR_v40_M, BARCODE_QRCODE, 2, 40, kQr40);
BENCHMARK_CAPTURE(enginePdf417, PDF417_500bytes, kPdf);
BENCHMARK_CAPTURE(zint, PDF417_500bytes, BARCODE_PDF417, -1, 0, kPdf);

int main(int argc, char** argv) {
    RatioReporter reporter;
    // The benchmarks have to run first, since the ratios below are taken from their results.
    RatioReporter::run(reporter, &argc, argv);
    std::string line = "symbols/s against libzint:";
    const char* names[] = {"Code128_20chars", "EAN13", "QR_v5_M", "QR_v20_M", "QR_v40_M", "PDF417_500bytes"};
    const char* ours[] = {"engine1D", "engine1D", "engineQr", "engineQr", "engineQr", "enginePdf417"};
    // The bound must equal the length of both arrays, which are matched by index.
    for (int i = 0; i < 6; ++i)
        line += std::string(i ? ", " : " ") + names[i] + " " +
                reporter.ratio(std::string(ours[i]) + "/" + names[i], std::string("zint/") + names[i], "items_per_second");
    std::printf("%s\n", line.c_str());
    return 0;
}
