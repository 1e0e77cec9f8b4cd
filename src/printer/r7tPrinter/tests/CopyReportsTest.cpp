// Copy reports as reads of any size bring them: each report frame counted once.
#include <gtest/gtest.h>

#include <vector>

#include "src/printer/r7tPrinter/CopyReports.h"
#include "tools/qvPrinterSim/SimFrame.h"

namespace {

using qvsim::Bytes;
using qvsim::SimFrame;

// The counter goes high byte first, as feed() reads it. The long form adds 0xA0 to 0xAB, which
// makes 14 data bytes, the one length for which feed() fills in details.
Bytes report(int n, bool long14 = false) {
    Bytes data = {static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    if (long14)
        for (uint8_t i = 0; i < 12; ++i) data.push_back(static_cast<uint8_t>(0xA0 + i));
    return SimFrame::build(0xE0, data);
}

Bytes cat(std::vector<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// head() and tail() with the same n cut a frame into two reads that join up without loss or
// overlap.
Bytes head(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }
Bytes tail(const Bytes& b, size_t n) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(n), b.end()); }

// Holds a lone 0x55 and a bare frame tail, and ends in 0x55, so a report right behind it follows a
// stray head byte and the search has to find the real start.
const Bytes kNoise = {0x01, 0x55, 0x02, 0xAA, 0xAA, 0x55};

// The expected counts are running totals after each read. In the bad check byte case, index 6 is
// the check byte: two head bytes, command, length and two data bytes come before it. That frame
// must go uncounted without taking the good one behind it along.
TEST(CopyReports, CountsEachReportOnceHoweverTheReadsCutThem) {
    const Bytes r1 = report(1), r2 = report(2, true), r3 = report(3);
    struct Case {
        const char* what;
        std::vector<Bytes> reads;
        std::vector<int> countAfterEach;
    } const cases[] = {
        {"one report a read", {r1, r2, r3}, {1, 2, 3}},
        {"two in one read", {cat({r1, r2}), r3}, {2, 3}},
        {"one split over two reads", {head(r2, 5), tail(r2, 5)}, {0, 1}},
        {"split at the head", {cat({r1, head(r2, 1)}), tail(r2, 1)}, {1, 2}},
        {"noise only", {kNoise, kNoise}, {0, 0}},
        {"noise between", {cat({kNoise, r1, kNoise}), cat({kNoise, r2})}, {1, 2}},
        {"a later read without a report", {r1, {0x00}, kNoise, {}}, {1, 1, 1, 1}},
        {"a frame of another command", {SimFrame::build(0xE4, {1}), r1}, {0, 1}},
        {"a bad check byte", {[&] { Bytes b = r1; b[6] ^= 1; return b; }(), r3}, {0, 1}},
    };
    // Each case starts with a fresh CopyReports, so no bytes carry over. The size check guards the
    // indexing of countAfterEach below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CopyReports reports;
        ASSERT_EQ(c.reads.size(), c.countAfterEach.size());
        for (size_t i = 0; i < c.reads.size(); ++i) {
            reports.feed(c.reads[i].data(), c.reads[i].size());
            EXPECT_EQ(reports.count(), c.countAfterEach[i]) << "after read " << i;
        }
    }
}

// The printer's counter comes from the page's first report, whatever comes after it; the
// details of a long report come from its own bytes, also when its tail arrives alone.
TEST(CopyReports, FirstCounterAndLongReportDetails) {
    CopyReports reports;
    EXPECT_EQ(reports.firstCounter(), -1);
    const Bytes r7 = report(7, true);
    // Nine bytes are the head, command, length and five data bytes, so the cut falls inside the
    // details and they must be joined from both reads.
    auto step = reports.feed(r7.data(), 9);
    EXPECT_EQ(step.newReports, 0);
    step = reports.feed(r7.data() + 9, r7.size() - 9);
    EXPECT_EQ(step.newReports, 1);
    ASSERT_EQ(step.details.size(), 1u);
    EXPECT_EQ(step.details[0], Bytes({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB}));
    const Bytes r8 = report(8);
    reports.feed(r8.data(), r8.size());
    // The second report carries 8, yet the first counter stays 7 while the count rises.
    EXPECT_EQ(reports.firstCounter(), 7);
    EXPECT_EQ(reports.count(), 2);
}

// The error frame lies between two reports: both must still be counted, and the error comes back
// whole, from head to tail.
TEST(CopyReports, ErrorFrameAmongTheReports) {
    CopyReports reports;
    const Bytes got = cat({report(1), SimFrame::build(0xDB, {0x02}), report(2)});
    const auto step = reports.feed(got.data(), got.size());
    EXPECT_EQ(step.newReports, 2);
    EXPECT_EQ(step.error, SimFrame::build(0xDB, {0x02}));
}

// Endless noise keeps nothing but the start of a frame that may still come.
TEST(CopyReports, NoiseDoesNotPileUp) {
    CopyReports reports;
    for (int i = 0; i < 5000; ++i) {
        reports.feed(kNoise.data(), kNoise.size());
        // 262 is the longest possible frame: 2 head bytes, command, length, 255 data bytes, check
        // byte and 2 tail bytes.
        ASSERT_LE(reports.pendingBytes(), 262u);
    }
    EXPECT_EQ(reports.count(), 0);
    // A real report after all that noise must still be found, so what was kept may not hide it.
    const Bytes r = report(1);
    reports.feed(r.data(), r.size());
    EXPECT_EQ(reports.count(), 1);
}

}  // namespace
