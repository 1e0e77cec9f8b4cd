// read_symbols PAGE.pbm FORMAT...: decodes a page the printer simulator rebuilt (binary PBM) with
// zxing-cpp, the independent reader, and prints one line per format: "<format> <text>", or
// "<format> -" when no symbol of that format is found. Used by the end-to-end tests.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: read_symbols PAGE.pbm FORMAT...\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    if (magic != "P4" || width <= 0 || height <= 0 || width > 20000 || height > 20000) {
        std::cerr << "not a binary PBM: " << argv[1] << "\n";
        return 2;
    }
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    std::vector<char> bits(stride * height);
    in.read(bits.data(), static_cast<std::streamsize>(bits.size()));
    if (!in) {
        std::cerr << "truncated PBM\n";
        return 2;
    }
    // A quiet zone of white around the page, as a label's edge would give.
    const int quiet = 16, w = width + 2 * quiet, h = height + 2 * quiet;
    std::vector<uint8_t> grey(static_cast<size_t>(w) * h, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((bits[y * stride + x / 8] >> (7 - x % 8)) & 1) grey[static_cast<size_t>(y + quiet) * w + x + quiet] = 0;
    for (int i = 2; i < argc; ++i) {
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormatFromString(argv[i]));
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        const ZXing::Result result = ZXing::ReadBarcode(ZXing::ImageView(grey.data(), w, h, ZXing::ImageFormat::Lum), hints);
        std::cout << argv[i] << " " << (result.isValid() ? result.text() : std::string("-")) << "\n";
    }
    return 0;
}
