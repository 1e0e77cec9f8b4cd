// The builder base's BMP helpers: headers checked against the file, building, grey and 1-bit
// conversions, Otsu's threshold and the error diffusion worked by hand from its rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "valdric/CommandMethord.h"

namespace {

using Bmp = CommandMethord::BmpImage;

struct FreeFile {
    void operator()(unsigned char* p) const { std::free(p); }
};
using File = std::unique_ptr<unsigned char, FreeFile>;

void put32(std::vector<unsigned char>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A BMP file of the helpers' own making, copied into a vector so that tests may damage it.
std::vector<unsigned char> bmpFile(int width, int height, int bits) {
    Bmp b{};
    EXPECT_EQ(CommandMethord::buildBmpFile(&b, width, height, bits), 0);
    File owned(b.file);
    return std::vector<unsigned char>(b.file, b.file + b.fileSize());
}

// An 8-bit grey picture from rows given bottom row first (the stored order).
std::vector<unsigned char> grey8(const std::vector<std::vector<int>>& storedRows) {
    const int w = static_cast<int>(storedRows[0].size()), h = static_cast<int>(storedRows.size());
    auto f = bmpFile(w, h, 8);
    Bmp b{};
    EXPECT_EQ(CommandMethord::readBmpHeader(&b, f.data(), static_cast<unsigned int>(f.size())), 0);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) CommandMethord::setPixel(b, x, r, static_cast<unsigned int>(storedRows[r][x]));
    return f;
}

TEST(RasterHelpers, HeadersAreCheckedAgainstTheFile) {
    struct Case {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        int result;
    };
    const Case cases[] = {
        {"intact", [](auto&) {}, 0},
        {"not BM", [](auto& f) { f[1] = 'X'; }, 3},
        {"4 bits", [](auto& f) { f[28] = 4; }, 3},
        {"32 bits", [](auto& f) { f[28] = 32; }, 3},
        {"header size 12", [](auto& f) { put32(f, 14, 12); }, 3},
        {"header size 124", [](auto& f) { put32(f, 14, 124); }, 3},
        {"compressed", [](auto& f) { put32(f, 30, 1); }, 3},
        {"width 0", [](auto& f) { put32(f, 18, 0); }, 3},
        {"negative width", [](auto& f) { put32(f, 18, static_cast<uint32_t>(-4)); }, 3},
        {"negative height (top-down)", [](auto& f) { put32(f, 22, static_cast<uint32_t>(-2)); }, 3},
        {"pixels beyond the file", [](auto& f) { put32(f, 22, 100000); }, 3},
        {"huge width", [](auto& f) { put32(f, 18, 0x7FFFFFFF); }, 3},
        {"cut short", [](auto& f) { f.resize(f.size() - 1); }, 3},
        {"only a header", [](auto& f) { f.resize(30); }, 3},
    };
    for (int bits : {1, 8, 24}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(bits));
            auto f = bmpFile(10, 2, bits);
            c.damage(f);
            Bmp b{};
            EXPECT_EQ(CommandMethord::readBmpHeader(&b, f.data(), static_cast<unsigned int>(f.size())), c.result);
            unsigned char* out = nullptr;
            unsigned int size = 0;
            EXPECT_EQ(CommandMethord::convertBmpForPrinter(f.data(), static_cast<unsigned int>(f.size()), &out, &size, 2, 0),
                      c.result);
            std::free(out);
        }
    }
    Bmp b{};
    EXPECT_EQ(CommandMethord::readBmpHeader(nullptr, nullptr, 0), 3);
    EXPECT_EQ(CommandMethord::readBmpHeader(&b, nullptr, 100), 3);
}

TEST(RasterHelpers, BuildingAndPixels) {
    auto f = bmpFile(10, 2, 1);
    EXPECT_EQ(f.size(), 70u);  // 62 + two rows of 4 bytes
    EXPECT_EQ(f[10], 62);
    EXPECT_EQ(std::vector<unsigned char>(f.begin() + 54, f.begin() + 62),
              (std::vector<unsigned char>{0, 0, 0, 0, 255, 255, 255, 0}));
    Bmp b{};
    const int bad[][3] = {{0, 2, 1}, {10, 0, 8}, {-1, 2, 24}, {10, 2, 4}, {10, 2, 32}};
    for (auto& v : bad) EXPECT_EQ(CommandMethord::buildBmpFile(&b, v[0], v[1], v[2]), 3);
    auto c = bmpFile(3, 1, 24);
    ASSERT_EQ(CommandMethord::readBmpHeader(&b, c.data(), static_cast<unsigned int>(c.size())), 0);
    CommandMethord::setPixel(b, 1, 0, 0x112233);
    EXPECT_EQ(CommandMethord::getPixel(b, 1, 0), 0x112233u);
    EXPECT_EQ(b.pixels[3], 0x11);  // blue first
    EXPECT_EQ(b.pixels[5], 0x33);
}

TEST(RasterHelpers, ThresholdsAndGrey) {
    // 8 bits, fixed threshold 128: 128 is black, 129 white.
    auto g = grey8({{128, 129, 0, 255}});
    Bmp src{}, mono{};
    ASSERT_EQ(CommandMethord::readBmpHeader(&src, g.data(), static_cast<unsigned int>(g.size())), 0);
    ASSERT_EQ(CommandMethord::thresholdToMono(src, &mono, 128), 0);
    File owned(mono.file);
    EXPECT_EQ(mono.bits(), 1);
    const unsigned int expected[] = {0, 255, 0, 255};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(CommandMethord::getPixel(mono, x, 0), expected[x]) << x;
    EXPECT_EQ(CommandMethord::thresholdToMono(src, &mono, 256), 3);
    EXPECT_EQ(CommandMethord::thresholdToMono(src, &mono, -2), 3);

    // White 24-bit is grey 243, black under the fixed threshold 250.
    auto c = bmpFile(1, 1, 24);
    Bmp colour{}, grey{}, black{};
    CommandMethord::readBmpHeader(&colour, c.data(), static_cast<unsigned int>(c.size()));
    CommandMethord::setPixel(colour, 0, 0, 0xFFFFFF);
    ASSERT_EQ(CommandMethord::convertToGrey8(colour, &grey), 0);
    File greyOwned(grey.file);
    EXPECT_EQ(CommandMethord::getPixel(grey, 0, 0), 243u);
    ASSERT_EQ(CommandMethord::thresholdToMono(colour, &black, 250), 0);
    File blackOwned(black.file);
    EXPECT_EQ(CommandMethord::getPixel(black, 0, 0), 0u);

    // Mode 3 with threshold 256 is refused before the file is read; mode 4 with -1 is automatic.
    unsigned char* out = nullptr;
    unsigned int size = 0;
    const unsigned char junk[4] = {1, 2, 3, 4};
    EXPECT_EQ(CommandMethord::convertBmpForPrinter(junk, 4, &out, &size, 3, 256), 3);
    auto two = grey8({{10, 240}});
    ASSERT_EQ(CommandMethord::convertBmpForPrinter(two.data(), static_cast<unsigned int>(two.size()), &out, &size, 4, -1), 0);
    File fourOwned(out);
    Bmp four{};
    ASSERT_EQ(CommandMethord::readBmpHeader(&four, out, size), 0);
    EXPECT_EQ(CommandMethord::getPixel(four, 0, 0), 0u);
    EXPECT_EQ(CommandMethord::getPixel(four, 1, 0), 255u);
}

TEST(RasterHelpers, OtsuSamplingAndOneLevelPictures) {
    // Columns alternate black and white; beyond 5000 columns every second one is sampled, so
    // the picture looks like one grey level: the threshold of such a picture is 127.
    for (auto [width, expected] : {std::pair{5000, 0}, std::pair{6000, 127}}) {
        auto f = bmpFile(width, 100, 8);
        Bmp b{};
        CommandMethord::readBmpHeader(&b, f.data(), static_cast<unsigned int>(f.size()));
        for (int r = 0; r < 100; ++r)
            for (int x = 1; x < width; x += 2) CommandMethord::setPixel(b, x, r, 255);
        int threshold = -5;
        ASSERT_EQ(CommandMethord::otsuThreshold(b, &threshold), 0);
        EXPECT_EQ(threshold, expected) << width;
    }
    // A picture of one grey level: 127, so light pictures stay white and dark ones black.
    for (auto [level, white] : {std::pair{200, 255u}, std::pair{60, 0u}}) {
        auto f = grey8({{level, level}, {level, level}});
        Bmp b{}, mono{};
        CommandMethord::readBmpHeader(&b, f.data(), static_cast<unsigned int>(f.size()));
        ASSERT_EQ(CommandMethord::thresholdToMono(b, &mono, -1), 0);
        File owned(mono.file);
        EXPECT_EQ(CommandMethord::getPixel(mono, 1, 1), white);
    }
    auto c = bmpFile(2, 2, 24);
    Bmp colour{};
    CommandMethord::readBmpHeader(&colour, c.data(), static_cast<unsigned int>(c.size()));
    int t = 0;
    EXPECT_EQ(CommandMethord::otsuThreshold(colour, &t), 3);
}

// A 4 x 2 grey picture diffused by the rules: even stored rows walk right to left, odd rows left
// to right; 3/8 of the error goes on, 3/8 below, 1/4 below and on; above 128 is white.
TEST(RasterHelpers, ErrorDiffusionWorkedByHand) {
    auto g = grey8({{100, 200, 50, 150}, {30, 180, 220, 90}});
    Bmp src{};
    ASSERT_EQ(CommandMethord::readBmpHeader(&src, g.data(), static_cast<unsigned int>(g.size())), 0);
    unsigned char* out = nullptr;
    unsigned int size = 0;
    ASSERT_EQ(CommandMethord::ditherToMono(src, &out, &size), 0);
    File owned(out);
    EXPECT_EQ(size, 62u + 8u);
    Bmp mono{};
    ASSERT_EQ(CommandMethord::readBmpHeader(&mono, out, size), 0);
    const unsigned int expected[2][4] = {{0, 255, 0, 255}, {0, 255, 255, 0}};
    for (int r = 0; r < 2; ++r)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(CommandMethord::getPixel(mono, x, r), expected[r][x]) << r << "," << x;
    // Too little room: 3, and the size needed.
    std::vector<unsigned char> small(10);
    unsigned int room = 10;
    EXPECT_EQ(CommandMethord::convertBmpToMono(g.data(), static_cast<unsigned int>(g.size()), small.data(), &room), 3);
    EXPECT_EQ(room, 70u);
    // Length 0 is no file.
    room = 70;
    std::vector<unsigned char> big(70);
    EXPECT_EQ(CommandMethord::convertBmpToMono(g.data(), 0, big.data(), &room), 3);
    // A 24-bit source is diffused through its grey copy; mode 1 is the same.
    auto c = bmpFile(4, 2, 24);
    ASSERT_EQ(CommandMethord::convertBmpForPrinter(c.data(), static_cast<unsigned int>(c.size()), &out, &size, 1, 0), 0);
    File colourOwned(out);
    EXPECT_EQ(size, 70u);
}

TEST(RasterHelpers, MonoPcx) {
    std::vector<unsigned char> pcx(128, 0);
    pcx[0] = 0x0A;
    pcx[3] = 1;
    pcx[65] = 1;
    EXPECT_TRUE(CommandMethord::isMonoPcx(pcx.data(), 128));
    pcx[65] = 4;
    EXPECT_FALSE(CommandMethord::isMonoPcx(pcx.data(), 128));
    EXPECT_FALSE(CommandMethord::isMonoPcx(pcx.data(), 40));
    EXPECT_FALSE(CommandMethord::isMonoPcx(nullptr, 0));
}

}  // namespace
