// The job and page state machine in preview mode, through the exports.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "PageReader.h"
#include "Tolvprint.h"

namespace {

using tolvtest::readPage;

class JobLifecycle : public ::testing::Test {
protected:
    void SetUp() override { tolvtest::resetEngine(); }
    void TearDown() override { tolvtest::resetEngine(); }
    // One black pixel: opens a page when none is open.
    static int drawDot(int x = 0, int y = 0) {
        const uint8_t pixel[4] = {0, 0, 0, 0xFF};
        return TvkDrawImageD(pixel, 4, 32, 1, 0, x, y, 0, 0, 0);
    }
    static int pages() {
        int count = -1;
        TvkGetPageInfo(nullptr, nullptr, &count);
        return count;
    }
};

TEST_F(JobLifecycle, PreviewPagesEndCommitAndStayReadable) {
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(TvkEndPage(), 5);  // no page open yet
    EXPECT_EQ(drawDot(), 0);
    EXPECT_EQ(TvkEndPage(), 0);
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(TvkEndPage(), 5);
    EXPECT_EQ(TvkStartPage(), 0);  // page closed, job running: nothing
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(drawDot(1, 1), 0);
    EXPECT_EQ(TvkStartPage(), 0);  // ends the open page
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(drawDot(2, 2), 0);
    EXPECT_EQ(TvkCommitJob(), 0);  // ends the open page and the job
    EXPECT_EQ(pages(), 3);
    EXPECT_EQ(TvkCommitJob(), 5);  // no job
    EXPECT_EQ(TvkEndPage(), 5);
    for (int i = 0; i < 3; ++i) {
        const tolvtest::PagePixels page = readPage(i);
        ASSERT_EQ(page.width, 40);
        ASSERT_EQ(page.height, 30);
        EXPECT_EQ(page.at(i, i), 0xFF000000u) << i;
        EXPECT_EQ(page.at(39, 29), 0xFFFFFFFFu);
    }
    EXPECT_EQ(TvkGetPageImage(3, 32, nullptr), -1);
    EXPECT_EQ(TvkGetPageImage(-1, 32, nullptr), -1);
    EXPECT_EQ(TvkGetPageImage(0, 31, nullptr), -1);
}

TEST_F(JobLifecycle, CommitWithoutPagesAndAbort) {
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(TvkCommitJob(), 5);
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(drawDot(), 0);
    EXPECT_EQ(TvkEndPage(), 0);
    EXPECT_EQ(TvkAbortJob(), 0);
    EXPECT_EQ(TvkGetPageImage(0, 32, nullptr), -1);  // an aborted preview keeps nothing
    EXPECT_EQ(pages(), 0);
    EXPECT_EQ(TvkAbortJob(), 0);  // no job: still 0
}

TEST_F(JobLifecycle, ANewJobCommitsTheRunningOneAndDropsItsPages) {
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(drawDot(), 0);
    ASSERT_EQ(TvkStartJob(20, 10, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(TvkGetPageImage(0, 32, nullptr), -1);
    int w = 0, h = 0;
    TvkGetPageInfo(&w, &h, nullptr);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);
}

TEST_F(JobLifecycle, TheModeComesFromTheNamePrefixInAnyCase) {
    struct Case {
        const char* name;
        int result;          // with no printer open
        uint32_t background; // of a kept page
    } cases[] = {
        {"#!#Preview", 0, 0xFFFFFFFF},
        {"#!#PREVIEW label", 0, 0xFFFFFFFF},
        {"#!#previ", 0, 0xFFFFFFFF},
        {"#!#Transparent", 0, 0x00000000},
        {"#!#tRaNs", 0, 0x00000000},
        {"#!#Prev", 3, 0},   // shorter than 8 characters: a printer job
        {"#!#Pre", 3, 0},
        {"Preview", 3, 0},
        {"", 3, 0},
        {nullptr, 3, 0},
    };
    for (const Case& c : cases) {
        tolvtest::resetEngine();
        ASSERT_EQ(TvkStartJob(8, 8, 0, 0, 0, c.name), c.result) << (c.name ? c.name : "null");
        if (c.result != 0) continue;
        ASSERT_EQ(drawDot(), 0);
        ASSERT_EQ(TvkCommitJob(), 0);
        const tolvtest::PagePixels page = readPage(0);
        ASSERT_EQ(page.width, 8);
        EXPECT_EQ(page.at(7, 7) & 0xFF000000u, c.background & 0xFF000000u) << c.name;
        EXPECT_EQ(page.at(0, 0), 0xFF000000u);
    }
}

TEST_F(JobLifecycle, BadOrientationOrUnitChangesNothing) {
    ASSERT_EQ(TvkStartJob(40, 30, 0, 90, 0, "#!#Preview"), 0);
    ASSERT_EQ(drawDot(), 0);
    for (auto [orientation, unit] : {std::pair{45, 0}, {0, 2}, {4, 0}, {360, 1}}) {
        EXPECT_EQ(TvkStartJob(100, 100, 0, orientation, unit, "#!#Preview"), 1) << orientation << " " << unit;
    }
    int w = 0, h = 0;
    TvkGetPageInfo(&w, &h, nullptr);
    EXPECT_EQ(w, 30);  // device width of a quarter-turned 40 x 30 label
    EXPECT_EQ(h, 40);
    EXPECT_EQ(TvkEndPage(), 0);  // the job and its page were left running
    EXPECT_EQ(pages(), 1);
}

TEST_F(JobLifecycle, OrientationsAndUnitsSetThePage) {
    struct Case {
        int width, height, orientation, unit;
        int pageWidth, pageHeight;
    } cases[] = {
        {400, 240, 0, 0, 400, 240}, {400, 240, 1, 0, 240, 400}, {400, 240, 180, 0, 400, 240},
        {400, 240, 270, 0, 240, 400}, {5000, 3000, 0, 1, 400, 240},  // 50 x 30 mm at 203 dpi
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TvkStartJob(c.width, c.height, 0, c.orientation, c.unit, "#!#Preview"), 0);
        int w = 0, h = 0;
        TvkGetPageInfo(&w, &h, nullptr);
        EXPECT_EQ(w, c.pageWidth) << c.orientation;
        EXPECT_EQ(h, c.pageHeight) << c.orientation;
    }
    // A negative orientation or unit keeps the previous job's.
    ASSERT_EQ(TvkStartJob(5000, 3000, 0, -1, -1, "#!#Preview"), 0);
    int w = 0, h = 0;
    TvkGetPageInfo(&w, &h, nullptr);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 240);
}

TEST_F(JobLifecycle, PrinterJobsNeedAPrinter) {
    EXPECT_EQ(TvkStartJob(40, 30, 0, 0, 0, "label"), 3);
    EXPECT_EQ(TvkStartPage(), 3);                 // an implicit job is a printer job
    EXPECT_EQ(drawDot(), 3);                      // so is a drawing item's
    EXPECT_EQ(TvkPrintRawData("x", 1, 1, "raw"), 3);
    // A start after a preview job: the preview job is committed, then the printer is missing.
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    ASSERT_EQ(drawDot(), 0);
    EXPECT_EQ(TvkStartJob(40, 30, 0, 0, 0, "label"), 2);
    EXPECT_EQ(TvkCommitJob(), 5);                 // no job is left running
    EXPECT_EQ(TvkGetPageImage(0, 32, nullptr), -1);
}

TEST_F(JobLifecycle, PreviewPagesNeedASize) {
    ASSERT_EQ(TvkStartJob(0, 30, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(drawDot(), 2);
    EXPECT_EQ(TvkEndPage(), 5);  // the job runs without a page
    // Pages beyond the picture limits are refused, not allocated.
    ASSERT_EQ(TvkStartJob(20001, 10, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(drawDot(), 2);
    ASSERT_EQ(TvkStartJob(10000, 10000, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(drawDot(), 2);
}

TEST_F(JobLifecycle, ItemSettingsAreCheckedAndLastUntilTheNextJob) {
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    struct Case {
        int value, result, stored;
    } orientations[] = {{2, 0, 2}, {4, 1, 2}, {-90, 1, 2}, {270, 0, 3}, {90, 0, 1}, {180, 0, 2}, {0, 0, 0}, {1, 0, 1}};
    for (const Case& c : orientations) {
        EXPECT_EQ(TvkSetItemOrientation(c.value), c.result) << c.value;
        int got = -1;
        EXPECT_EQ(TvkGetItemOrientation(&got), 0);
        EXPECT_EQ(got, c.stored) << c.value;
    }
    for (unsigned a : {0u, 1u, 2u}) {
        EXPECT_EQ(TvkSetItemHorizontalAlignment(a), 0);
        EXPECT_EQ(TvkSetItemVerticalAlignment(2 - a), 0);
    }
    EXPECT_EQ(TvkSetItemHorizontalAlignment(3), 1);
    EXPECT_EQ(TvkSetItemVerticalAlignment(0xFFFFFFFFu), 1);
    int h = -1, v = -1;
    EXPECT_EQ(TvkGetItemHorizontalAlignment(&h), 0);
    EXPECT_EQ(TvkGetItemVerticalAlignment(&v), 0);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(TvkGetItemOrientation(nullptr), 1);
    EXPECT_EQ(TvkGetItemHorizontalAlignment(nullptr), 1);
    EXPECT_EQ(TvkGetItemVerticalAlignment(nullptr), 1);
    EXPECT_EQ(TvkGetJobID(nullptr), 1);
    EXPECT_EQ(TvkGetPageInfo(nullptr, nullptr, nullptr), 0);
    // The next job start resets them.
    ASSERT_EQ(TvkStartJob(40, 30, 0, 0, 0, "#!#Preview"), 0);
    int o = -1;
    TvkGetItemOrientation(&o);
    TvkGetItemHorizontalAlignment(&h);
    EXPECT_EQ(o, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(JobLifecycle, PrinterQueriesWithoutAPrinter) {
    char name[261];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(TvkGetPrinterName(name), 3);
    EXPECT_EQ(name[0], 'x');  // untouched
    EXPECT_EQ(TvkGetPrinterName(nullptr), 1);
    EXPECT_EQ(TvkIsPrinterOpened(), 3);
    EXPECT_EQ(TvkOpenPrinter(nullptr), 1);
    EXPECT_EQ(TvkOpenPrinter(std::string(261, 'K').c_str()), 1);  // never cut to another name
    EXPECT_EQ(TvkClosePrinter(), 0);
}

TEST_F(JobLifecycle, CallsFromSeveralThreadsAreServedOneAtATime) {
    // One thread draws and reads pages while another aborts, closes and reads: every export holds
    // the engine's lock, so no call sees a page freed under it (the sanitizer tree checks this).
    std::atomic<bool> stop{false};
    std::thread other([&] {
        std::vector<char> buffer(64 * 32 * 4 + 4);
        while (!stop) {
            TvkAbortJob();
            TvkClosePrinter();
            TvkGetPageImage(0, 32, buffer.data());
            TvkGetPageImage(0, 97, nullptr);
        }
    });
    std::vector<char> buffer(64 * 32 * 4 + 4);
    for (int i = 0; i < 300; ++i) {
        if (TvkStartJob(64, 32, 0, 0, 0, "#!#Preview") != 0) continue;
        drawDot(i % 64, i % 32);
        TvkEndPage();
        TvkCommitJob();
        const int size = TvkGetPageImage(0, 32, nullptr);
        if (size <= 0) continue;
        const int got = TvkGetPageImage(0, 32, buffer.data());  // the pages may be gone meanwhile
        EXPECT_TRUE(got == size || got == -1) << got;
    }
    stop = true;
    other.join();
}

}  // namespace
