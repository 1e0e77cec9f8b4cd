// wyPrinter through Tolvprint and a real cupsd: each copy a job of the rendered page, the wait
// for the spooler, a stop from another thread, and settings that only reach their own queue.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/Clock.h"
#include "platform/PrintSpooler.h"
#include "src/control/LastError.h"
#include "CompletedPages.h"
#include "src/printer/wyPrinter/wyPrinter.h"
#include "tools/cupsFixture/CupsFixture.h"
#include "tools/cupsFixture/PwgRaster.h"

namespace {

constexpr const char* kQueue = "K68_Label_Printer";
constexpr const char* kName = "K68 Label Printer";

// A page of 384 x 240 dots with black, grey and white areas.
std::vector<uint8_t> pagePixels(int width, int height) {
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 255);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x < 4 || y < 4 || (x / 16 + y / 16) % 3 == 0) grey[static_cast<size_t>(y) * width + x] = 0;
            if (y > 100 && y < 140) grey[static_cast<size_t>(y) * width + x] = 0x80;
        }
    }
    return grey;
}

void handPage(wyPrinter& printer, const std::vector<uint8_t>& grey, int width, int height) {
    PageBitmap* page = PageBitmap::fromGrey(grey.data(), width, height).release();
    ASSERT_TRUE(printer.drawImageBitmap(&page, height, width));
}

// Waits until the spooler holds `count` of our jobs on the queue.
bool waitForQueued(size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::vector<platform::PrintSpooler::JobInfo> jobs;
    while (std::chrono::steady_clock::now() < deadline) {
        if (platform::PrintSpooler::listJobs(kQueue, jobs) == platform::PrintSpooler::Result::Ok &&
            jobs.size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class WyPrinterCups : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        ASSERT_TRUE(cups.start({{kQueue, 5, 0, ""}})) << cups.error();
        printer.setPrinterName(kName);
        ASSERT_TRUE(printer.connectPrinter(kName, 0));
        ASSERT_TRUE(printer.startJob(0, 1));
    }
    void TearDown() override {
        printer.endJob();
        printer.closePrinterConnect();
        platform::Clock::setTimeScale(1.0);
    }
    qvtest::CupsFixture cups;
    wyPrinter printer;
};

TEST_F(WyPrinterCups, EachCopyArrivesAsAJobOfTheRenderedPage) {
    // Each copy waits for the real spooler to take its job (5 s): a busy machine's cupsd takes
    // about a second, which no time scale shortens, so that wait is halved at most.
    platform::Clock::setTimeScale(0.5);
    const std::vector<uint8_t> grey = pagePixels(384, 240);
    handPage(printer, grey, 384, 240);
    EXPECT_EQ(printer.commitJob(2, 3, ""), 3) << LastError::text();
    for (size_t i = 0; i < 3; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(cups.waitForJob(kQueue, i, bytes)) << cups.logTail();
        const std::vector<qvtest::RasterPage> pages = qvtest::readPwgRaster(bytes);
        ASSERT_EQ(pages.size(), 1u) << "copy " << i;
        EXPECT_EQ(pages[0].header.cupsWidth, 384u);
        EXPECT_EQ(pages[0].header.cupsHeight, 240u);
        EXPECT_EQ(pages[0].pixels, grey) << "copy " << i;
    }
    const auto [pageNumbers, copies] = completedPages(printer);
    EXPECT_EQ(pageNumbers, (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(copies, (std::vector<int>{1, 2, 3}));
}

TEST_F(WyPrinterCups, ACopyTheQueueKeepsTimesOut) {
    platform::Clock::setTimeScale(0.05);
    cups.keepJobsOpen(kQueue, true);
    const std::vector<uint8_t> grey = pagePixels(80, 40);
    handPage(printer, grey, 80, 40);
    EXPECT_EQ(printer.commitJob(1, 2, ""), 0);
    EXPECT_EQ(LastError::code(), 22);
    EXPECT_EQ(LastError::text(), "print image timeout!");
    cups.releaseJobs(kQueue);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kQueue, 0, bytes)) << cups.logTail();
    EXPECT_EQ(cups.jobCount(kQueue), 1u) << "the second copy was never sent";
}

TEST_F(WyPrinterCups, AStopFromAnotherThreadEndsTheJobWhileACopyIsQueued) {
    cups.keepJobsOpen(kQueue, true);
    const std::vector<uint8_t> grey = pagePixels(80, 40);
    handPage(printer, grey, 80, 40);
    auto commit = std::async(std::launch::async, [this] { return printer.commitJob(5, 3, ""); });
    ASSERT_TRUE(waitForQueued(1));
    wyPrinter other;  // the family's flags are shared: any object of it stops the job
    EXPECT_TRUE(other.stopPrint());
    EXPECT_EQ(commit.get(), 1) << "the queued copy counts";
    const auto [pageNumbers, copies] = completedPages(printer);
    EXPECT_EQ(pageNumbers, std::vector<int>{5});
    EXPECT_EQ(copies, std::vector<int>{1});
    cups.releaseJobs(kQueue);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kQueue, 0, bytes)) << cups.logTail();
    EXPECT_EQ(cups.jobCount(kQueue), 1u);
}

TEST_F(WyPrinterCups, SettingsReachTheirOwnQueueOnly) {
    EXPECT_TRUE(printer.setPrintDensity(8));
    EXPECT_TRUE(printer.setPrintLabelType(1));
    EXPECT_TRUE(printer.setPrintSpeed(3));
    int value = 0;
    EXPECT_EQ(TvkGetParam(2, &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(TvkGetParam(1, &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(TvkGetParam(3, &value), 0);
    EXPECT_EQ(value, 2);

    // A printer of the family whose queue is gone: Tolvprint still has K68 open, and nothing of
    // the missing printer's settings may land there.
    wyPrinter gone;
    gone.setPrinterName("K33 Label Printer");
    EXPECT_FALSE(gone.setPrintSpeed(5));
    EXPECT_EQ(LastError::code(), -1);
    EXPECT_EQ(LastError::text(), "set print speed error!");
    EXPECT_FALSE(gone.setPrintDensity(6));
    ASSERT_EQ(TvkOpenPrinter(kName), 0);
    EXPECT_EQ(TvkGetParam(3, &value), 0);
    EXPECT_EQ(value, 2) << "K68's speed is untouched";
    EXPECT_EQ(TvkGetParam(2, &value), 0);
    EXPECT_EQ(value, 7);
}

}  // namespace
