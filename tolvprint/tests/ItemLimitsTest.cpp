// Every size and coordinate argument of the drawing and job exports at the limits of its type,
// in every page orientation and both units: each call answers one of the library's codes, and
// the sanitizer tree checks that no conversion on the way is undefined.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PageReader.h"
#include "PeakMemory.h"
#include "Tolvprint.h"

namespace {

constexpr int kLimits[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};

// A 4 x 4 picture of black and white pixels, format 32.
const std::vector<uint8_t>& smallPicture() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(4 * 4 * 4, 0xFF);
        for (size_t i = 0; i < p.size(); i += 8) p[i] = p[i + 1] = p[i + 2] = 0;
        return p;
    }();
    return pixels;
}

struct Item {
    const char* name;
    std::vector<int> base;                        // a call that draws
    std::function<int(const std::vector<int>&)> call;
    bool endsTheJob = false;                      // the call commits or replaces the running job
    int baseResult = 0;                           // of the base call
    // Box sides near INT_MAX make a symbol of 255-dot modules, thousands of dots a side: a
    // drawing that costs a second, so only INT_MAX itself runs, in one case (dots, no turn).
    bool bigBoxes = false;
};

const std::vector<Item>& items() {
    static const std::vector<Item> all = {
        {"line", {10, 10, 100, 50, 2}, [](const std::vector<int>& a) { return TvkDrawLine(a[0], a[1], a[2], a[3], a[4]); }},
        {"dash line", {10, 10, 100, 50, 2, 3, 2},
         [](const std::vector<int>& a) {
             const int dashes[2] = {a[5], a[6]};
             return TvkDrawDashLine(a[0], a[1], a[2], a[3], a[4], dashes, 2);
         }},
        {"dash line 4", {10, 10, 100, 50, 2, 3, 2, 1, 1},
         [](const std::vector<int>& a) {
             return TvkDrawDashLine4(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
         }},
        {"rectangle", {10, 10, 100, 50, 2},
         [](const std::vector<int>& a) { return TvkDrawRectangle(a[0], a[1], a[2], a[3], a[4]); }},
        {"ellipse", {10, 10, 100, 50, 2},
         [](const std::vector<int>& a) { return TvkDrawEllipse(a[0], a[1], a[2], a[3], a[4]); }},
        {"round rectangle", {10, 10, 100, 50, 8, 6, 2},
         [](const std::vector<int>& a) { return TvkDrawRoundRectangle(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }},
        {"fill rectangle", {10, 10, 100, 50},
         [](const std::vector<int>& a) { return TvkFillRectangle(a[0], a[1], a[2], a[3]); }},
        {"fill ellipse", {10, 10, 100, 50}, [](const std::vector<int>& a) { return TvkFillEllipse(a[0], a[1], a[2], a[3]); }},
        {"fill round rectangle", {10, 10, 100, 50, 8, 6},
         [](const std::vector<int>& a) { return TvkFillRoundRectangle(a[0], a[1], a[2], a[3], a[4], a[5]); }},
        {"text", {10, 10, 150, 40, 0, 0},
         [](const std::vector<int>& a) {
             return TvkDrawText("Limits 42", a[0], a[1], a[2], a[3], "DejaVu Sans", a[4], a[5]);
         }},
        {"image", {10, 10, 0, 0, 0, 4, 0},
         [](const std::vector<int>& a) {
             const std::vector<uint8_t>& p = smallPicture();
             return TvkDrawImageD(p.data(), static_cast<int>(p.size()), 32, a[5], a[6], a[0], a[1], a[2], a[3], a[4]);
         }},
        {"1D barcode", {10, 10, 150, 60, 12},
         [](const std::vector<int>& a) { return TvkDraw1DBarcode("LIM-1", 28, a[0], a[1], a[2], a[3], a[4]); }},
        {"EAN-13", {10, 10, 150, 60, 12},
         [](const std::vector<int>& a) { return TvkDraw1DBarcode("590123412345", 22, a[0], a[1], a[2], a[3], a[4]); }},
        {"QR code", {10, 10, 0, 0},
         [](const std::vector<int>& a) { return TvkDraw2DQRCode("limits", a[0], a[1], a[2], a[3]); }, false, 0, true},
        {"PDF417", {10, 10, 0, 0},
         [](const std::vector<int>& a) { return TvkDraw2DPdf417("limits", a[0], a[1], a[2], a[3]); }, false, 0, true},
        {"start job", {200, 120, 0, 0, 0},
         [](const std::vector<int>& a) {
             const int result = TvkStartJob(a[0], a[1], a[2], a[3], a[4], "#!#Preview");
             const uint8_t dot[4] = {0, 0, 0, 0xFF};
             TvkDrawImageD(dot, 4, 32, 1, 0, 0, 0, 0, 0, 0);  // a page of that size
             return result;
         },
         true},
        {"print picture", {0, 0, 0, 0, 0, 1},
         [](const std::vector<int>& a) {
             const std::vector<uint8_t>& p = smallPicture();
             return TvkPrintImageD(p.data(), static_cast<int>(p.size()), 32, 4, 0, a[0], a[1], a[2], a[3], a[4], a[5],
                                   "limits");
         },
         true, 2},  // the preview job is committed, then no printer is open
    };
    return all;
}

bool knownCode(int result) {
    return result == 0 || result == 1 || result == 2 || result == 3 || result == 5 || result == 6 || result == 7;
}

class ItemLimits : public ::testing::Test {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override { tolvtest::resetEngine(); }
};

// One case per unit and page orientation, so the runner spreads them over the cores.
class ItemLimitsSweep : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override { tolvtest::resetEngine(); }
};

TEST_P(ItemLimitsSweep, EachArgumentAtTheLimitsAnswersACode) {
    const int unit = GetParam() / 4;
    const int page = GetParam() % 4;
    auto start = [&] { ASSERT_EQ(TvkStartJob(unit ? 2500 : 200, unit ? 1500 : 120, 0, page, unit, "#!#Preview"), 0); };
    start();
    for (const Item& item : items()) {
        // In dots the base call draws, so what changes below is the one argument.
        const int base = item.call(item.base);
        if (unit == 0) {
            ASSERT_EQ(base, item.baseResult) << item.name << " page " << page;
        }
        if (item.endsTheJob) start();
        for (size_t arg = 0; arg < item.base.size(); ++arg) {
            for (int limit : kLimits) {
                if (item.bigBoxes && arg >= 2 && limit > 65535 && (GetParam() != 0 || limit != INT_MAX)) continue;
                std::vector<int> args = item.base;
                args[arg] = limit;
                const int result = item.call(args);
                EXPECT_TRUE(knownCode(result)) << item.name << " argument " << arg << " = " << limit << ": " << result;
                if (item.endsTheJob) start();
            }
        }
        for (int limit : kLimits) {
            if (item.bigBoxes && limit > 65535 && (GetParam() != 0 || limit != INT_MAX)) continue;
            const int result = item.call(std::vector<int>(item.base.size(), limit));
            EXPECT_TRUE(knownCode(result)) << item.name << " every argument " << limit << ": " << result;
            if (item.endsTheJob) start();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnitsAndTurns, ItemLimitsSweep, ::testing::Range(0, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param < 4 ? "Dots" : "Hundredths") + "Turn" +
                                    std::to_string(info.param % 4);
                         });

// Symbols are pictures too: none beyond 20000 dots a side or 64 Mi dots is made.
TEST_F(ItemLimits, SymbolsBeyondThePictureLimitsAreRefused) {
    ASSERT_EQ(TvkStartJob(400, 240, 0, 0, 0, "#!#Preview"), 0);
    const std::string many(120, 'Q');
    struct Case {
        const char* what;
        int result;
        std::function<int()> call;
    } cases[] = {
        {"1D 20000 dots high", 0, [] { return TvkDraw1DBarcode("1", 28, 0, 0, 0, 20000, 0); }},
        {"1D 20001 dots high", 2, [] { return TvkDraw1DBarcode("1", 28, 0, 0, 0, 20001, 0); }},
        {"QR of 255-dot modules beyond 64 Mi dots", 2, [&] { return TvkDraw2DQRCode(many.c_str(), 0, 0, INT_MAX, INT_MAX); }},
        {"QR in a box of 2000 dots", 0, [] { return TvkDraw2DQRCode("Q", 0, 0, 2000, 2000); }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.result) << c.what;
    // Refused before its dots are made: a 9435-dot square of 32-bit dots would be 356 MB.
    const long before = tolvtest::resetPeakMemory();
    EXPECT_EQ(TvkDraw2DQRCode(many.c_str(), 0, 0, INT_MAX, INT_MAX), 2);
    if (tolvtest::kPeaksAreMeaningful) {
        EXPECT_LT(tolvtest::peakGrowthKiB(before), 64 * 1024) << "KiB";
    }
}

}  // namespace
