/*
 * Draws small pages from pixel functions, has them converted to one-bit rows and cut into print
 * records, and checks the records against the page they came from. Pages pass through draw(), then
 * buildPrintRows(), then checkRecords(), which replays the records into an empty page and compares
 * it byte for byte. Further tests pin exact records, the packing of dot counts, the count of
 * leading blank rows and the pixel-to-bit conversion on hand-written bytes. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "src/printer/MonoBitmap.h"
#include "src/printer/PrintDataEncoder.h"

using Bytes = std::vector<uint8_t>;

namespace {

// A one-bit page whose rows lie back to back, stride() bytes each. A width that is not a whole
// number of bytes still takes whole bytes per row, so 577 dots need 73. row() does no range check.
struct Page {
    int rows;
    int width;  // dots
    Bytes data;
    size_t stride() const { return printRowStride(width); }
    const uint8_t* row(int r) const { return data.data() + static_cast<size_t>(r) * stride(); }
};

// A page drawn pixel by pixel through the page conversion, so padding bits are as stored.
Page draw(int rows, int width, const std::function<bool(int x, int y)>& black) {
    std::vector<uint8_t> pixels(static_cast<size_t>(rows) * width);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = black(x, y) ? 0 : 255;
    // The returned buffer is released with std::free, so its bytes are copied into the Page first.
    uint8_t* mono = imageToMonoBitmap(pixels.data(), width, rows);
    Page p{rows, width, Bytes(mono, mono + static_cast<size_t>(rows) * printRowStride(width))};
    std::free(mono);
    return p;
}

// Counts the set bits in bytes from (included) to to (excluded); an empty range gives 0.
int popcount(const uint8_t* b, size_t from, size_t to) {
    int n = 0;
    for (size_t i = from; i < to; ++i) n += __builtin_popcount(b[i]);
    return n;
}

// Rebuilds the page from its records and checks the invariants every page sender relies on.
void checkRecords(const Page& page, const std::vector<processDataStruct>& recs, const std::string& name) {
    // Starts all white and only data records are copied in, so a record that calls a row with dots
    // blank shows up as a difference in the final comparison.
    Bytes rebuilt(page.data.size(), 0);
    int next = 0;
    const processDataStruct* prev = nullptr;
    for (const auto& r : recs) {
        SCOPED_TRACE(name + " record at row " + std::to_string(r.startRow));
        // Each record must start where the one before it ended, which rules out gaps, overlaps and
        // reordering.
        ASSERT_EQ(r.startRow, next);
        // Must hold before the three counts are indexed below; a failed ASSERT leaves this helper
        // only, and the calling test goes on.
        ASSERT_EQ(r.dotCounts.size(), 3u);
        const int span = r.blankRows ? r.blankRows : r.repeatCount;
        ASSERT_GE(span, 1);
        ASSERT_LE(span, 200);
        EXPECT_EQ((r.startRow) / 200, (r.startRow + span - 1) / 200);  // never crosses a 200-row mark
        if (r.blankRows) {
            EXPECT_EQ(r.repeatCount, 0);
            // Blank rows in a row must be one record unless a 200-row mark parts them: 450 blank
            // rows give 200, 200 and 50.
            if (prev && prev->blankRows) {
                EXPECT_NE(r.startRow / 200, prev->startRow / 200);
            }
        } else {
            const uint8_t* row = page.row(r.startRow);
            const size_t s = page.stride();
            // The first two counts cover 24 bytes (192 dots) each and the third takes the rest of
            // the row. The min calls keep narrow rows in bounds: with a stride of 1 the second and
            // third ranges are empty.
            EXPECT_EQ(r.dotCounts[0], popcount(row, 0, std::min<size_t>(24, s)));
            EXPECT_EQ(r.dotCounts[1], popcount(row, std::min<size_t>(24, s), std::min<size_t>(48, s)));
            EXPECT_EQ(r.dotCounts[2], popcount(row, std::min<size_t>(48, s), s));
            for (int k = 0; k < r.repeatCount; ++k)
                std::copy(row, row + s, rebuilt.begin() + static_cast<std::ptrdiff_t>((r.startRow + k) * s));
        }
        next += span;
        prev = &r;
    }
    EXPECT_EQ(next, page.rows) << name;
    EXPECT_EQ(rebuilt, page.data) << name;
}

}  // namespace

// Pages cut into records and rebuilt: every row covered once, runs inside 200-row blocks, dot
// counts of the row, widths that are not whole bytes laid out with one stride.
TEST(PrintDataEncoder, PagesRoundTrip) {
    // The record counts follow from runs cut at rows 200, 400 and 600. The 150-row stripes change
    // at 150, 300, 450 and 600, and the cuts at 200 and 400 add two more, which makes 7 records;
    // the mark at 600 falls on a stripe edge and adds none.
    struct Case {
        const char* name;
        Page page;
        size_t records;
    } cases[] = {
        {"blank 450 rows", draw(450, 384, [](int, int) { return false; }), 3},
        {"full 450 rows", draw(450, 384, [](int, int) { return true; }), 3},
        {"stripes of 150 rows crossing the 200-row marks",
         draw(700, 384, [](int x, int y) { return (y / 150) % 2 == 0 && x % 3 == 0; }), 7},
        {"changing rows", draw(403, 576, [](int x, int y) { return (x * 7 + y * 13) % 11 == 0; }), 403},
        {"width 7 dots", draw(30, 7, [](int x, int y) { return y % 3 == 0 && x == 6; }), 20},
        {"width 13 dots", draw(210, 13, [](int x, int y) { return y > 5 && x > 8; }), 3},
        {"width 577 dots (73 bytes)", draw(5, 577, [](int x, int) { return x == 576; }), 1},
        {"a single data row", draw(1, 16, [](int, int) { return true; }), 1},
        {"a single blank row", draw(1, 16, [](int, int) { return false; }), 1},
    };
    for (const auto& c : cases) {
        auto recs = buildPrintRows(c.page.data.data(), c.page.rows, c.page.width);
        checkRecords(c.page, recs, c.name);
        EXPECT_EQ(recs.size(), c.records) << c.name;
    }
    EXPECT_TRUE(buildPrintRows(nullptr, 0, 384).empty());
}

// Exact records {startRow, blankRows, repeatCount, counts} of small pages.
TEST(PrintDataEncoder, ExactRecords) {
    using R = processDataStruct;
    // Row a has 4 + 0 + 1 = 5 dots and row b has 24, all within the first 24 bytes, so only the
    // first count is ever non-zero.
    const Bytes a = {0x0F, 0x00, 0x01}, z = {0, 0, 0}, b = {0xFF, 0xFF, 0xFF};
    auto page = [](std::vector<std::pair<Bytes, int>> runs) {
        Bytes d;
        for (auto& [row, n] : runs)
            for (int i = 0; i < n; ++i) d.insert(d.end(), row.begin(), row.end());
        return d;
    };
    struct Case {
        const char* name;
        Bytes data;
        std::vector<R> expected;
    } cases[] = {
        {"A A A, blank blank, A again starts a new record", page({{a, 3}, {z, 2}, {a, 1}}),
         {{0, 0, 3, {5, 0, 0}}, {3, 2, 0, {0, 0, 0}}, {5, 0, 1, {5, 0, 0}}}},
        {"250 identical rows", page({{a, 250}}), {{0, 0, 200, {5, 0, 0}}, {200, 0, 50, {5, 0, 0}}}},
        {"200 A then B", page({{a, 200}, {b, 1}}), {{0, 0, 200, {5, 0, 0}}, {200, 0, 1, {24, 0, 0}}}},
        {"A at row 199 then A again", page({{z, 199}, {a, 2}}),
         {{0, 199, 0, {0, 0, 0}}, {199, 0, 1, {5, 0, 0}}, {200, 0, 1, {5, 0, 0}}}},
    };
    for (const auto& c : cases) {
        auto recs = buildPrintRows(c.data.data(), static_cast<int>(c.data.size() / 3), 24);
        // Stops the test on a size mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(recs.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].startRow, c.expected[i].startRow) << c.name << " #" << i;
            EXPECT_EQ(recs[i].blankRows, c.expected[i].blankRows) << c.name << " #" << i;
            EXPECT_EQ(recs[i].repeatCount, c.expected[i].repeatCount) << c.name << " #" << i;
            EXPECT_EQ(recs[i].dotCounts, c.expected[i].dotCounts) << c.name << " #" << i;
        }
    }
}

TEST(PrintDataEncoder, DotCountsAndTheirPacking) {
    const Bytes row24(24, 0xFF), row72(72, 0xFF), row100(100, 0xFF);
    EXPECT_EQ(buildPrintRows(row24.data(), 1, 192)[0].dotCounts, (std::vector<int>{192, 0, 0}));
    EXPECT_EQ(buildPrintRows(row72.data(), 1, 576)[0].dotCounts, (std::vector<int>{192, 192, 192}));
    auto wide = buildPrintRows(row100.data(), 1, 800)[0];
    EXPECT_EQ(wide.dotCounts, (std::vector<int>{192, 192, 416}));
    // 416 dots would carry into the second byte of the field: clamped to 255.
    EXPECT_EQ(packDotCounts(wide), 192 * 65536 + 192 * 256 + 255);
    // One byte per count, the first one highest: 5, 7 and 9 give 0x050709.
    EXPECT_EQ(packDotCounts(processDataStruct{0, 0, 1, {5, 7, 9}}), 0x050709);
}

TEST(PrintDataEncoder, LeadingBlankRows) {
    Page p = draw(10, 20, [](int x, int y) { return y >= 4 && x == 19; });  // the dot sits in the padded byte
    // Starts at 3 to show that the count is added to the caller's value: 3 + 4 blank rows = 7. Dot
    // 19 lies in the third byte, so measuring rows as 20 / 8 = 2 bytes would miss it.
    int counter = 3;
    countLeadingBlankRows(p.data.data(), p.rows, p.width, &counter);
    EXPECT_EQ(counter, 7);
    Page blank = draw(10, 16, [](int, int) { return false; });
    counter = 0;
    countLeadingBlankRows(blank.data.data(), blank.rows, blank.width, &counter);
    EXPECT_EQ(counter, 10);
    // Null data leaves the counter as it was, even with a row count of 10.
    countLeadingBlankRows(nullptr, 10, 16, &counter);
    EXPECT_EQ(counter, 10);
}

// The leftmost pixel goes to the highest bit, and any value below 255 counts as black: 254, 255, 1
// become bits 101, which is 0xA0.
TEST(MonoBitmapTest, PixelsToBits) {
    struct Case {
        const char* name;
        int width, height;
        Bytes pixels;
        Bytes bits;
    } cases[] = {
        {"first pixel black", 16, 1, [] { Bytes p(16, 255); p[0] = 0; return p; }(), {0x80, 0x00}},
        {"8 x 2 black", 8, 2, Bytes(16, 0), {0xFF, 0xFF}},
        {"10 wide: padding stays white", 10, 1, Bytes(10, 0), {0xFF, 0xC0}},
        {"254 is black, 255 white", 3, 1, {254, 255, 1}, {0xA0}},
        {"rows start on byte borders", 3, 2, {0, 255, 255, 255, 255, 0}, {0x80, 0x20}},
    };
    for (const auto& c : cases) {
        uint8_t* out = imageToMonoBitmap(c.pixels.data(), c.width, c.height);
        EXPECT_EQ(Bytes(out, out + c.bits.size()), c.bits) << c.name;
        std::free(out);
    }
}
