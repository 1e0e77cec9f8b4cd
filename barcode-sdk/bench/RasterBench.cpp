// The compressed hexadecimal text of label rasters (text, codes, a dithered photo) beside zlib's
// deflate of the same rasters, and the three conversions of a 2000 x 3000 photo to 1 bit.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/TextRaster.h"
#include "valdric/CommandMethord.h"

namespace {

// Rows of packed dots, 8 to a byte, without a header. All three samples are 104 bytes (832 dots)
// wide and 600 rows high, 62,400 bytes in all, so their results compare directly.
struct Raster {
    unsigned int bytesPerRow;
    std::vector<unsigned char> bits;
};

// An 8-bit "photo": smooth shading with fine texture.
std::vector<unsigned char> photoBmp(int width, int height) {
    CommandMethord::BmpImage b{};
    CommandMethord::buildBmpFile(&b, width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The shading spans 38 to 218 and the texture adds -11 to 11, so values stay within 27
            // to 229 and the clamp is only a guard. At x = 0, y = 0 the sine is 0, which gives 128
            // - 11 = 117.
            const double v = 128 + 90 * std::sin(x / 150.0) * std::cos(y / 210.0) + ((x * 7 + y * 13) % 23) - 11;
            CommandMethord::setPixel(b, x, y, static_cast<unsigned int>(std::lround(std::fmin(255, std::fmax(0, v)))));
        }
    // The picture is copied out because buildBmpFile allocates it with malloc, and free must
    // release it.
    std::vector<unsigned char> file(b.file, b.file + b.fileSize());
    std::free(b.file);
    return file;
}

Raster textRaster() {
    platform::graphics::CellFont font;
    font.face = "DejaVu Sans";
    font.height = 48;
    Raster r{104, std::vector<unsigned char>(104 * 600, 0)};
    for (int line = 0; line < 10; ++line) {
        auto m = platform::graphics::TextRaster::draw("Lot 2024-" + std::to_string(line) + " Best before 12/2026", font, 0);
        for (int y = 0; y < m.height && line * 60 + y < 600; ++y)
            for (int b = 0; b < m.bytesPerRow && b < 104; ++b) r.bits[size_t(line * 60 + y) * 104 + b] = m.bits[size_t(y) * m.bytesPerRow + b];
    }
    return r;
}

Raster codeRaster() {
    // Bars of a one-dimensional code across rows, then a module grid like a two-dimensional code.
    Raster r{104, std::vector<unsigned char>(104 * 600, 0)};
    // The value depends on b alone, so all 300 rows are identical, as bars are. Byte 8 holds 296 %
    // 251 = 45. Eight blank bytes remain on either side.
    for (int y = 0; y < 300; ++y)
        for (int b = 8; b < 96; ++b) r.bits[size_t(y) * 104 + b] = static_cast<unsigned char>((b * 37) % 251);
    // y / 8 is a whole-number division, so the pattern holds for 8 rows and a module is 8 x 8
    // dots. In row 300, byte 20 gives (1147 + 340) % 7 = 3, blank, and byte 22 gives 1521 % 7 = 2,
    // filled.
    for (int y = 300; y < 600; ++y)
        for (int b = 20; b < 84; ++b)
            r.bits[size_t(y) * 104 + b] = ((y / 8 * 31 + b * 17) % 7) < 3 ? 0xFF : 0x00;
    return r;
}

Raster photoRaster() {
    // 832 pixels make exactly 104 bytes at 1 bit, already a multiple of 4, so the BMP rows carry
    // no padding and can serve as raster rows.
    auto bmp = photoBmp(832, 600);
    unsigned char* mono = nullptr;
    unsigned int size = 0;
    CommandMethord::convertBmpForPrinter(bmp.data(), static_cast<unsigned int>(bmp.size()), &mono, &size, 1, 0);
    // Skips the BMP's 14-byte file header, 40-byte information header and 8-byte table of two
    // colours: 62 bytes.
    Raster r{104, std::vector<unsigned char>(mono + 62, mono + size)};
    std::free(mono);
    return r;
}

// The first call builds all three rasters, whichever kind is asked for; callers fetch theirs
// before the timed loop. kind must be 0 to 2, as it is used as an index unchecked.
const Raster& raster(int kind) {
    static const Raster rasters[] = {textRaster(), codeRaster(), photoRaster()};
    return rasters[kind];
}

void BM_CompressedHex(benchmark::State& state) {
    const Raster& r = raster(static_cast<int>(state.range(0)));
    size_t out = 0;
    for (auto _ : state) {
        // A fresh string each pass, because encodeCompressedHex appends to what it is given.
        std::string text;
        CommandMethord::encodeCompressedHex(r.bits.data(), static_cast<unsigned int>(r.bits.size()), r.bytesPerRow, text);
        out = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bits.size()));
    state.counters["out_bytes"] = static_cast<double>(out);
    state.counters["raster_bytes"] = static_cast<double>(r.bits.size());
}
BENCHMARK(BM_CompressedHex)->Arg(0)->Arg(1)->Arg(2)->ArgName("text0_codes1_photo2");

void BM_Deflate(benchmark::State& state) {
    const Raster& r = raster(static_cast<int>(state.range(0)));
    // compressBound gives the largest size deflate can need for this input, so one buffer serves
    // every pass.
    std::vector<unsigned char> out(compressBound(static_cast<uLong>(r.bits.size())));
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 reads size as the room available and overwrites it with the compressed length,
        // so it must be reset before each pass.
        size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, r.bits.data(), static_cast<uLong>(r.bits.size()), Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(r.bits.size()));
    state.counters["out_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Deflate)->Arg(0)->Arg(1)->Arg(2)->ArgName("text0_codes1_photo2");

void BM_ConvertForPrinter(benchmark::State& state) {
    static const std::vector<unsigned char> photo = photoBmp(2000, 3000);
    for (auto _ : state) {
        unsigned char* mono = nullptr;
        unsigned int size = 0;
        // The threshold of 128 matters to mode 3 only: mode 1 diffuses errors and mode 2 finds its
        // own.
        CommandMethord::convertBmpForPrinter(photo.data(), static_cast<unsigned int>(photo.size()), &mono, &size,
                                             static_cast<int>(state.range(0)), 128);
        // Every pass returns a new file, so it is freed inside the loop and its allocation counts
        // in the time.
        std::free(mono);
    }
    // Items are pixels, 6,000,000 per pass, so the reported rate is pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * 2000 * 3000);
}
BENCHMARK(BM_ConvertForPrinter)->Arg(1)->Arg(2)->Arg(3)->ArgName("mode")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
