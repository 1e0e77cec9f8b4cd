// The builder base's own rules: stored names, drive paths, Data Matrix sizes and the compressed
// hexadecimal text of rasters, read back by the peer's independent decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tools/barcodePrinterPeer/GraphicDecoder.h"
#include "valdric/CommandMethord.h"

namespace {

TEST(BuilderBase, FileNames) {
    // The length limit is tested from both sides, 8 characters accepted and 9 refused. "LOGO.BMP"
    // is itself 8 characters with its dot, so these cases do not tell how a longer name with an
    // extension is judged.
    const std::pair<const char*, bool> cases[] = {{"A", true},       {"ABCDEFGH", true}, {"", false},
                                                  {"ABCDEFGHI", false}, {"A\\B", false}, {"A/B", false},
                                                  {"LOGO.BMP", true}, {nullptr, false}};
    for (auto [name, ok] : cases) EXPECT_EQ(CommandMethord::isValidFileName(name), ok) << (name ? name : "null");
}

TEST(BuilderBase, DriveAndName) {
    struct Case {
        const char* path;
        int result;
        const char* drive;
        const char* name;
    };
    // A path needs a drive letter, a colon and a slash of either kind; without one of them the
    // result is 3. "E:/" passes with an empty name, so the split itself does not judge the name.
    const Case cases[] = {{"E:\\LOGO.BMP", 0, "E", "LOGO.BMP"}, {"R:/X.GRF", 0, "R", "X.GRF"},
                          {"E:LOGO.BMP", 3, "", ""},            {"R", 3, "", ""},
                          {"R;/X.GRF", 3, "", ""},              {"", 3, "", ""},
                          {nullptr, 3, "", ""},                 {"E:", 3, "", ""},
                          {"E:/", 0, "E", ""}};
    for (const auto& c : cases) {
        // Filled beforehand, so the refused cases prove that both outputs are emptied and not
        // merely left alone.
        std::string drive = "x", name = "y";
        EXPECT_EQ(CommandMethord::splitDriveAndName(c.path, drive, name), c.result) << (c.path ? c.path : "null");
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(name, c.name);
    }
}

TEST(BuilderBase, DataMatrixSizes) {
    const int sizes[][2] = {{8, 18},   {8, 32},   {10, 10},  {12, 12},  {12, 26},   {12, 36},   {14, 14},   {16, 16},
                            {16, 36},  {16, 48},  {18, 18},  {20, 20},  {22, 22},   {24, 24},   {26, 26},   {32, 32},
                            {36, 36},  {40, 40},  {44, 44},  {48, 48},  {52, 52},   {64, 64},   {72, 72},   {80, 80},
                            {88, 88},  {96, 96},  {104, 104}, {120, 120}, {132, 132}, {144, 144}};
    int accepted = 0;
    // Sweeps 151 x 151 pairs. The sum counts sizes only because an accepted pair yields exactly 1.
    // Together with the checks of the listed sizes, the total shows that no unlisted symbol size
    // slips in.
    for (int r = 0; r <= 150; ++r)
        for (int c = 0; c <= 150; ++c) accepted += CommandMethord::isDataMatrixSize(r, c);
    EXPECT_EQ(accepted, 31);  // the 30 symbol sizes and 0 x 0
    for (const auto& s : sizes) EXPECT_EQ(CommandMethord::isDataMatrixSize(s[0], s[1]), 1);
    // Rows come first: 8 x 18 is a size, 18 x 8 is not. A zero is not accepted beside a nonzero
    // side either, as 0 x 10 shows.
    EXPECT_EQ(CommandMethord::isDataMatrixSize(18, 8), 0);
    EXPECT_EQ(CommandMethord::isDataMatrixSize(11, 11), 0);
    EXPECT_EQ(CommandMethord::isDataMatrixSize(0, 10), 0);
}

// Counts are spelled with G to Y for 1 to 19 and g to z for 20 to 400 in steps of 20, the largest
// first. So 25 is 20 + 5, "gK"; 399 is 380 + 19, "yY"; 821 is 400 + 400 + 20 + 1, "zzgG". A run of
// 0 or 1 gives the bare digit.
TEST(BuilderBase, RepeatCounts) {
    const std::pair<unsigned int, const char*> cases[] = {
        {0, "F"}, {1, "F"}, {2, "HF"}, {19, "YF"}, {20, "gF"}, {25, "gKF"}, {380, "yF"}, {399, "yYF"},
        {400, "zF"}, {401, "zGF"}, {840, "zzhF"}, {821, "zzgGF"}};
    for (auto [run, text] : cases) {
        std::string out;
        EXPECT_EQ(CommandMethord::appendRepeatCount('F', run, out), 0);
        EXPECT_EQ(out, text) << run;
    }
}

// Exact texts: the examples the printer language documents and the edges of the rules.
TEST(BuilderBase, CompressedHexTexts) {
    struct Case {
        const char* what;
        std::vector<unsigned char> raster;
        unsigned int bytesPerRow;
        const char* text;
    };
    // Runs are counted in hex digits, not bytes: 16 bytes of FF are 32 digits, 20 + 12, hence
    // "gRF". A comma stands for the zeros that end a row and may begin inside a byte, as in 10 00
    // 00, but two zero digits alone are written "H0". A row equal to the one before is a lone
    // colon without CR LF.
    const Case cases[] = {
        {"two rows FF 00 00", {0xFF, 0, 0, 0xFF, 0, 0}, 3, "HF,\r\n:"},
        {"a zero row", {0, 0, 0, 0}, 4, ",\r\n"},
        {"12 34", {0x12, 0x34}, 2, "1234\r\n"},
        {"a one-byte zero row follows the general rule", {0x00}, 1, "H0\r\n"},
        {"a one-byte row of equal digits", {0x11}, 1, "H1\r\n"},
        {"one zero byte at the end is no tail", {0xAB, 0x00}, 2, "ABH0\r\n"},
        {"a zero tail after a zero digit", {0x10, 0, 0}, 3, "1,\r\n"},
        {"a full row of ink", std::vector<unsigned char>(16, 0xFF), 16, "gRF\r\n"},
        {"remainder ignored", {0x12, 0x34, 0x56}, 2, "1234\r\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(CommandMethord::encodeCompressedHex(c.raster.data(), static_cast<unsigned int>(c.raster.size()),
                                                      c.bytesPerRow, out),
                  0)
            << c.what;
        EXPECT_EQ(out, c.text) << c.what;
    }
    std::string out;
    const unsigned char one = 1;
    // Each call has one bad argument: no raster, no bytes, no row width. The fresh string must
    // still be empty after the three refusals.
    EXPECT_EQ(CommandMethord::encodeCompressedHex(nullptr, 1, 1, out), 3);
    EXPECT_EQ(CommandMethord::encodeCompressedHex(&one, 0, 1, out), 3);
    EXPECT_EQ(CommandMethord::encodeCompressedHex(&one, 1, 0, out), 3);
    EXPECT_TRUE(out.empty());
}

// Generated rasters of every shape come back bit for bit through the peer's decoder; a busy
// raster, whose text is longer than twice the raster, is whole too.
TEST(BuilderBase, RastersDecodeBack) {
    // The fixed seed gives the same random raster on each run, so a failure can be repeated.
    std::mt19937 random(7);
    struct Raster {
        const char* what;
        unsigned int bytesPerRow, rows;
        std::vector<unsigned char> bits;
    };
    std::vector<Raster> rasters;
    // The pixel function gets the byte's column and then its row, and returns a whole byte of
    // eight dots.
    auto add = [&](const char* what, unsigned int bpr, unsigned int rows, auto pixel) {
        Raster r{what, bpr, rows, std::vector<unsigned char>(size_t(bpr) * rows)};
        for (unsigned int y = 0; y < rows; ++y)
            for (unsigned int b = 0; b < bpr; ++b) r.bits[size_t(y) * bpr + b] = pixel(b, y);
        rasters.push_back(std::move(r));
    };
    add("blank", 104, 300, [](unsigned, unsigned) { return 0; });
    add("full", 104, 300, [](unsigned, unsigned) { return 0xFF; });
    add("stripes", 100, 200, [](unsigned b, unsigned) { return b % 2 ? 0xFF : 0x00; });
    add("alternating digits", 52, 100, [](unsigned, unsigned y) { return y % 2 ? 0x5A : 0xA5; });
    add("random", 64, 256, [&](unsigned, unsigned) { return static_cast<unsigned char>(random()); });
    // The content changes every 50 rows, giving ten blocks in which 49 rows repeat the one before.
    add("repeated rows", 32, 500, [](unsigned b, unsigned y) { return static_cast<unsigned char>((y / 50) * 7 + b); });
    // Row y has y % 40 inked bytes, so tails of each length from 1 byte to the full 40-byte row
    // occur.
    add("zero tails", 40, 120, [](unsigned b, unsigned y) { return b < y % 40 ? 0x3C : 0; });
    add("one byte rows", 1, 64, [](unsigned, unsigned y) { return static_cast<unsigned char>(y * 37); });
    // 700 bytes of FF make a run of 1400 digits, beyond the 400 that one count letter can express,
    // so several must be chained.
    add("long runs", 1000, 3, [](unsigned b, unsigned) { return b < 700 ? 0xFF : 0x0F; });
    for (const auto& r : rasters) {
        SCOPED_TRACE(r.what);
        std::string text;
        ASSERT_EQ(CommandMethord::encodeCompressedHex(r.bits.data(), static_cast<unsigned int>(r.bits.size()),
                                                      r.bytesPerRow, text),
                  0);
        auto back = bpeer::decodeCompressedHex(text, static_cast<uint32_t>(r.bits.size()), r.bytesPerRow);
        // Stops the test here, because the next line dereferences the result.
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->bits, r.bits);
    }
    // Every digit pair different from its neighbour: three characters per byte with the row ends.
    std::vector<unsigned char> busy(4000);
    // At one byte per row, 21 and 12 alternate, so no row repeats the one before and no digit
    // repeats within a row. Each row gives two digits and CR LF, so 4000 bytes make 16000
    // characters, well over the 8000 compared below.
    for (size_t i = 0; i < busy.size(); ++i) busy[i] = i % 2 ? 0x12 : 0x21;
    std::string text;
    CommandMethord::encodeCompressedHex(busy.data(), 4000, 1, text);
    EXPECT_GT(text.size(), 2 * busy.size());
    auto back = bpeer::decodeCompressedHex(text, 4000, 1);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->bits, busy);
}

}  // namespace
