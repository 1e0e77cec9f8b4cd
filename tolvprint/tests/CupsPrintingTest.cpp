// Printing through a real cupsd: page jobs as PWG raster, raw data, page packages and the
// printer list, checked in the bytes that reach the queue's device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Decoders.h"
#include "PageReader.h"
#include "PeakMemory.h"
#include "Tolvprint.h"
#include "tools/cupsFixture/CupsFixture.h"
#include "tools/cupsFixture/PwgRaster.h"

namespace {

using qvtest::RasterPage;

// The grey of every pixel of a kept preview page.
std::vector<uint8_t> greyOf(const tolvtest::PagePixels& page) {
    std::vector<uint8_t> grey;
    for (uint32_t p : page.argb) grey.push_back(static_cast<uint8_t>((p >> 16) & 0xFF));
    return grey;
}

// A printed page as the barcode reader takes it.
tolv::barcode::test::GreyImage scannable(const RasterPage& page) {
    tolv::barcode::test::GreyImage image;
    image.width = static_cast<int>(page.header.cupsWidth);
    image.height = static_cast<int>(page.header.cupsHeight);
    image.pixels = page.pixels;
    return image;
}

constexpr const char* kKind5 = "K68_Label_Printer";
constexpr const char* kPlain = "Plain_Label_Printer";

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        ASSERT_TRUE(cups.start({{kKind5, 5, 0, ""}, {kPlain, 0, 0, "om_label_50x30mm"}, {"Other_Queue", -1, 300, ""}}))
            << cups.error();
        tolvtest::resetEngine();
    }
    void TearDown() override { tolvtest::resetEngine(); }

    // Two pages of pictures: a black square and a grey bar.
    static void drawTwoPages() {
        std::vector<uint8_t> square(12 * 12 * 4, 0);
        for (size_t i = 3; i < square.size(); i += 4) square[i] = 0xFF;
        ASSERT_EQ(TvkDrawImageD(square.data(), static_cast<int>(square.size()), 32, 12, 0, 10, 10, 0, 0, 0), 0);
        ASSERT_EQ(TvkEndPage(), 0);
        const uint8_t grey[4] = {0x80, 0x80, 0x80, 0xFF};
        ASSERT_EQ(TvkDrawImageD(grey, 4, 32, 1, 0, 20, 5, 200, 7, 0), 0);
        ASSERT_EQ(TvkEndPage(), 0);
    }

    qvtest::CupsFixture cups;
};

TEST_F(CupsPrinting, ATwoPageJobArrivesAsOneJobOfThePreviewPages) {
    ASSERT_EQ(TvkStartJob(800, 240, 0, 0, 0, "#!#Preview"), 0);
    drawTwoPages();
    ASSERT_EQ(TvkCommitJob(), 0);
    const tolvtest::PagePixels preview0 = tolvtest::readPage(0);
    const tolvtest::PagePixels preview1 = tolvtest::readPage(1);

    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    ASSERT_EQ(TvkStartJob(800, 240, 0, 0, 0, "two pages"), 0);
    drawTwoPages();
    ASSERT_EQ(TvkCommitJob(), 0);
    int jobId = 0;
    ASSERT_EQ(TvkGetJobID(&jobId), 0);
    EXPECT_GT(jobId, 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kKind5, 0, bytes)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), 2u);
    for (const RasterPage& page : pages) {
        EXPECT_EQ(page.header.cupsWidth, 800u);
        EXPECT_EQ(page.header.cupsHeight, 240u);
        EXPECT_EQ(page.header.HWResolution[0], 203u);
        // 800 dots at 203 dpi: a 100.1 mm page.
        EXPECT_STREQ(page.header.cupsPageSizeName, "custom_100.1x30mm_100.1x30mm");
    }
    EXPECT_EQ(pages[0].pixels, greyOf(preview0));
    EXPECT_EQ(pages[1].pixels, greyOf(preview1));
    EXPECT_EQ(cups.jobCount(kKind5), 1u);
}

TEST_F(CupsPrinting, ImplicitJobsAbortsAndQueueMedia) {
    ASSERT_EQ(TvkOpenPrinter(kPlain), 0);
    // A drawing item with no job starts an implicit job on the queue's media; its end prints it.
    const uint8_t px[4] = {0, 0, 0, 0xFF};
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkEndPage(), 0);
    EXPECT_EQ(TvkCommitJob(), 5);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, bytes)) << cups.logTail();
    std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].header.cupsWidth, 400u);  // 50 mm at 203 dpi
    EXPECT_EQ(pages[0].header.cupsHeight, 240u);
    EXPECT_EQ(pages[0].pixels[0], 0);

    // An aborted job and a job without pages submit nothing.
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "aborted"), 0);
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkAbortJob(), 0);
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "empty"), 0);
    EXPECT_EQ(TvkCommitJob(), 5);
    // Switching printers commits the running job first.
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "switched"), 0);
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkOpenPrinter("Other Queue"), 0);
    EXPECT_EQ(TvkCommitJob(), 5);
    ASSERT_TRUE(cups.waitForJob(kPlain, 1, bytes)) << cups.logTail();
    pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].header.cupsWidth, 100u);
    EXPECT_EQ(cups.jobCount(kPlain), 2u);
}

TEST_F(CupsPrinting, ARefusedBarcodePrintsNothing) {
    ASSERT_EQ(TvkOpenPrinter(kPlain), 0);
    const std::string tooLong(101, '1');
    ASSERT_EQ(TvkStartJob(400, 240, 0, 0, 0, "refused"), 0);
    EXPECT_EQ(TvkDraw1DBarcode2(tooLong.data(), 101, 28, 10, 10, 300, 100, 24), 1);
    EXPECT_EQ(TvkEndPage(), 5);
    EXPECT_EQ(TvkCommitJob(), 5);
    // The same in an implicit job.
    EXPECT_EQ(TvkDraw1DBarcode2(tooLong.data(), 101, 28, 10, 10, 300, 100, 24), 1);
    EXPECT_EQ(TvkCommitJob(), 5);
    // The first job the printer receives is the next one.
    ASSERT_EQ(TvkStartJob(400, 240, 0, 0, 0, "printed"), 0);
    ASSERT_EQ(TvkDraw1DBarcode("12345", 28, 10, 10, 300, 100, 24), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, bytes)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(tolv::barcode::test::decodeZxing(scannable(pages[0]), "Code128").bytes, "12345");
    EXPECT_EQ(cups.jobCount(kPlain), 1u);
}

TEST_F(CupsPrinting, ALongJobKeepsMemoryFlat) {
    ASSERT_EQ(TvkOpenPrinter(kPlain), 0);
    std::vector<uint8_t> bits(50 * 240, 0x0F);  // a 400 x 240 label of stripes, 1 bit a dot
    const int length = static_cast<int>(bits.size());
    ASSERT_EQ(TvkPrintImageD(bits.data(), length, 1, 400, 0, 0, 0, 0, 0, 0, 1, "warm-up"), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, bytes)) << cups.logTail();
    bytes = {};

    const long before = tolvtest::resetPeakMemory();
    // Where peaks say nothing (the sanitizer tree) a tenth of the copies still streams the job.
    constexpr int kCopies = tolvtest::kPeaksAreMeaningful ? 2000 : 200;
    ASSERT_EQ(TvkPrintImageD(bits.data(), length, 1, 400, 0, 0, 0, 0, 0, 0, kCopies, "long"), 0);
    // Every page held until the commit would be 2000 x 96,000 bytes of grey, 192 MB.
    if (tolvtest::kPeaksAreMeaningful) {
        EXPECT_LT(tolvtest::peakGrowthKiB(before), 48 * 1024) << "KiB";
    }
    ASSERT_TRUE(cups.waitForJob(kPlain, 1, bytes)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), static_cast<size_t>(kCopies));
    EXPECT_EQ(pages.back().header.cupsWidth, 400u);
    EXPECT_EQ(pages.back().pixels, pages.front().pixels);
    EXPECT_EQ(pages.front().pixels[0], 255);  // 0x0F: four white dots, then four black
    EXPECT_EQ(pages.front().pixels[4], 0);
}

// From its start a job reports its own id and record, never those of the job before it, even
// while that one is still queued, and keeps them through its pages and its commit; a job dropped
// before its first page reports none.
TEST_F(CupsPrinting, TheJobIdAndRecordAreTheRunningJobsFromItsStart) {
    ASSERT_EQ(TvkOpenPrinter(kPlain), 0);
    cups.keepJobsOpen(kPlain, true);  // the first job stays in the queue while the next ones start
    const uint8_t px[4] = {0, 0, 0, 0xFF};
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "first"), 0);
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    int first = 0;
    ASSERT_EQ(TvkGetJobID(&first), 0);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(cups.waitForOpenJobs(kPlain, 1)) << cups.logTail();

    auto currentId = [] {
        int id = -1;
        EXPECT_EQ(TvkGetJobID(&id), 0);
        return id;
    };
    auto currentDocument = [] {
        TvkJobInfo info{};
        const int size = TvkGetJobInfo(nullptr, 0, &info);
        EXPECT_EQ(size, static_cast<int>(sizeof info));
        return size == static_cast<int>(sizeof info) ? std::string(info.document) : "size " + std::to_string(size);
    };

    // Started, no page yet.
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "second"), 0);
    const int second = currentId();
    EXPECT_GT(second, first);
    EXPECT_EQ(currentDocument(), "second");
    EXPECT_EQ(TvkGetJobInfo(nullptr, second, nullptr), static_cast<int>(sizeof(TvkJobInfo)));
    // Its two pages go into that job.
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(currentId(), second);
    ASSERT_EQ(TvkEndPage(), 0);
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(currentId(), second);
    ASSERT_EQ(TvkCommitJob(), 0);
    EXPECT_EQ(currentId(), second);

    // An implicit job is its own job too.
    ASSERT_EQ(TvkStartPage(), 0);
    const int implicit = currentId();
    EXPECT_GT(implicit, second);
    EXPECT_EQ(currentDocument(), "Tolvprint");
    EXPECT_EQ(TvkCommitJob(), 5);

    // Dropped before its first page (aborted, or committed without one): cancelled at the
    // scheduler, and no id is reported any more.
    for (const bool abort : {true, false}) {
        ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "dropped"), 0);
        const int dropped = currentId();
        EXPECT_GT(dropped, second) << abort;
        EXPECT_EQ(abort ? TvkAbortJob() : TvkCommitJob(), abort ? 0 : 5);
        EXPECT_EQ(currentId(), 0) << abort;
        EXPECT_EQ(TvkGetJobInfo(nullptr, 0, nullptr), -1) << abort;
        EXPECT_EQ(TvkGetJobInfo(nullptr, dropped, nullptr), 0) << abort;  // gone from the queue
    }
    // A preview job has no spooler job at all.
    ASSERT_EQ(TvkStartJob(100, 50, 0, 0, 0, "#!#Preview"), 0);
    EXPECT_EQ(currentId(), 0);
    EXPECT_EQ(TvkGetJobInfo(nullptr, 0, nullptr), -1);
    ASSERT_EQ(TvkAbortJob(), 0);

    // The two printed jobs reach the printer, the second with its two pages.
    cups.releaseJobs(kPlain);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kPlain, 1, bytes)) << cups.logTail();
    EXPECT_EQ(qvtest::readPwgRaster(bytes).size(), 2u);
    EXPECT_EQ(cups.jobCount(kPlain), 2u);
}

TEST_F(CupsPrinting, AQueueWithoutMediaPrintsAtTheFallbackLabelSize) {
    // A raw queue made with lpadmin has no media at all: its pages are 50 x 30 mm.
    ASSERT_EQ(TvkOpenPrinter(kKind5), 0);
    const uint8_t px[4] = {0, 0, 0, 0xFF};
    ASSERT_EQ(TvkDrawImageD(px, 4, 32, 1, 0, 0, 0, 0, 0, 0), 0);  // an implicit job
    ASSERT_EQ(TvkEndPage(), 0);
    ASSERT_EQ(TvkStartJob(0, 0, 300, 0, 1, nullptr), 0);  // no size given, as the printer SDK's picture path
    ASSERT_EQ(TvkStartPage(), 0);
    ASSERT_EQ(TvkDrawRectangle(0, 0, 1000, 1000, 100), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    for (size_t job = 0; job < 2; ++job) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(cups.waitForJob(kKind5, job, bytes)) << cups.logTail();
        const std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
        ASSERT_EQ(pages.size(), 1u) << job;
        EXPECT_EQ(pages[0].header.cupsWidth, 400u) << job;  // 50 mm at 203 dpi
        EXPECT_EQ(pages[0].header.cupsHeight, 240u) << job;
        EXPECT_EQ(pages[0].header.PageSize[0], 141u) << job;  // 50 mm in whole points
        EXPECT_EQ(pages[0].header.PageSize[1], 85u) << job;
        EXPECT_EQ(pages[0].pixels[0], 0) << job;
    }
}

TEST_F(CupsPrinting, UnknownQueues) {
    EXPECT_EQ(TvkOpenPrinter("No Such Printer"), 2);
    EXPECT_EQ(TvkIsPrinterOpened(), 3);
    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    EXPECT_EQ(TvkIsPrinterOpened(), 0);
    char name[261] = {};
    ASSERT_EQ(TvkGetPrinterName(name), 0);
    EXPECT_STREQ(name, "K68 Label Printer");
    EXPECT_EQ(TvkOpenPrinter("No Such Printer"), 2);  // the open printer stays
    EXPECT_EQ(TvkIsPrinterOpened(), 0);
    // The queue disappears under an open printer: the job start fails with 2.
    cups.stop();
    EXPECT_EQ(TvkStartJob(100, 50, 0, 0, 0, "gone"), 2);
    EXPECT_EQ(TvkCommitJob(), 5);
}

TEST_F(CupsPrinting, RawDataOncePerCopy) {
    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    const uint8_t bytes[] = {0x1B, 0x40, 0x00, 0x7F};
    ASSERT_EQ(TvkPrintRawData(bytes, 4, 0, "raw"), 0);
    ASSERT_EQ(TvkPrintRawData(bytes, 4, 3, nullptr), 0);
    ASSERT_EQ(TvkPrintRawData("data:application/octet-stream;base64,AAEC", 0, 1, "url"), 0);
    EXPECT_EQ(TvkPrintRawData(nullptr, 4, 1, "null"), 1);
    EXPECT_EQ(TvkPrintRawData("", 0, 1, "empty"), 1);
    std::vector<uint8_t> got;
    ASSERT_TRUE(cups.waitForJob(kKind5, 0, got)) << cups.logTail();
    EXPECT_EQ(got, std::vector<uint8_t>(bytes, bytes + 4));
    ASSERT_TRUE(cups.waitForJob(kKind5, 1, got));
    std::vector<uint8_t> three;
    for (int i = 0; i < 3; ++i) three.insert(three.end(), bytes, bytes + 4);
    EXPECT_EQ(got, three);
    ASSERT_TRUE(cups.waitForJob(kKind5, 2, got));
    EXPECT_EQ(got, (std::vector<uint8_t>{0x00, 0x01, 0x02}));
    int pages = 0;
    TvkGetPageInfo(nullptr, nullptr, &pages);
    EXPECT_EQ(pages, 5);
}

TEST_F(CupsPrinting, PackagesAreCommandsOnKindFiveAndPicturesElsewhere) {
    const uint8_t package[] = {0xB0, 0xF0, 0x0F, 0xB1, 0xC2, 0xA0, 0x01, 0x01, 0xFF};
    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    ASSERT_EQ(TvkPrintPackage(package, sizeof package, 16, 2, "package"), 0);
    const uint8_t invalid[] = {0xB0, 0xF0, 0x0F, 0x9F};
    EXPECT_EQ(TvkPrintPackage(invalid, sizeof invalid, 16, 1, "invalid"), 7);
    std::vector<uint8_t> got;
    ASSERT_TRUE(cups.waitForJob(kKind5, 0, got)) << cups.logTail();
    const std::vector<uint8_t> commands = {0x1F, 0x2B, 0x00, 0x02, 0xF0, 0x0F, 0x1F, 0x2E, 0x00,
                                           0x1B, 0x4A, 0x02, 0x1F, 0x2B, 0x01, 0x01, 0xFF, 0x0E};
    std::vector<uint8_t> twice = commands;
    twice.insert(twice.end(), commands.begin(), commands.end());
    EXPECT_EQ(got, twice);

    ASSERT_EQ(TvkOpenPrinter("Plain Label Printer"), 0);
    ASSERT_EQ(TvkPrintPackage(package, sizeof package, 16, 1, "package"), 0);
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, got)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(got);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].header.cupsWidth, 16u);
    ASSERT_EQ(pages[0].header.cupsHeight, 5u);
    auto dot = [&](int x, int y) { return pages[0].pixels[static_cast<size_t>(y) * 16 + x]; };
    for (int y : {0, 1}) {
        for (int x = 0; x < 16; ++x) EXPECT_EQ(dot(x, y), (x < 4 || (x >= 12)) ? 0 : 255) << x << "," << y;
    }
    for (int x = 0; x < 16; ++x) EXPECT_EQ(dot(x, 2), 255);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(dot(x, 4), x >= 8 ? 0 : 255);
    EXPECT_EQ(TvkPrintPackage(invalid, sizeof invalid, 16, 1, "invalid"), 7);
    EXPECT_EQ(TvkPrintPackage(package, sizeof package, 0, 1, "no width"), 7);
    EXPECT_EQ(cups.jobCount(kPlain), 1u);
}

TEST_F(CupsPrinting, PixelBuffersPrintAsPages) {
    ASSERT_EQ(TvkOpenPrinter("Plain Label Printer"), 0);
    std::vector<uint8_t> bits(4 * 20, 0xFF);  // 32 x 20, all black
    ASSERT_EQ(TvkPrintImageD(bits.data(), static_cast<int>(bits.size()), 1, 32, 0, 0, 0, 0, 0, 0, 2, "bits"), 0);
    std::vector<uint8_t> got;
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, got)) << cups.logTail();
    std::vector<RasterPage> pages = qvtest::readPwgRaster(got);
    ASSERT_EQ(pages.size(), 2u);  // one page per copy
    EXPECT_EQ(pages[0].header.cupsWidth, 32u);
    EXPECT_EQ(pages[0].header.cupsHeight, 20u);
    EXPECT_EQ(pages[0].pixels, std::vector<uint8_t>(640, 0));
    // Format 0 is raw data; a bad picture aborts with nothing sent.
    ASSERT_EQ(TvkPrintImageD("\x01\x02", 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, "raw"), 0);
    ASSERT_TRUE(cups.waitForJob(kPlain, 1, got));
    EXPECT_EQ(got, (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_EQ(TvkPrintImageD("xx", 2, 93, 0, 0, 0, 0, 0, 0, 0, 1, "bad"), 7);
    EXPECT_EQ(TvkPrintImageD(nullptr, 2, 93, 0, 0, 0, 0, 0, 0, 0, 1, "null"), 1);
    // A page package on the kind-5 queue goes as commands.
    ASSERT_EQ(TvkOpenPrinter("K68 Label Printer"), 0);
    const uint8_t package[] = {0xC1};
    const uint8_t line[] = {0xB0, 0xAA, 0x55};
    ASSERT_EQ(TvkPrintImageD(line, 3, 90, 16, 0, 0, 0, 0, 0, 0, 1, "package"), 0);
    ASSERT_TRUE(cups.waitForJob(kKind5, 0, got));
    EXPECT_EQ(got, (std::vector<uint8_t>{0x1F, 0x2B, 0x00, 0x02, 0xAA, 0x55, 0x0E}));
    EXPECT_EQ(TvkPrintImageD(package, 1, 90, 16, 0, 0, 0, 0, 0, 0, 1, "feed"), 0);
}

TEST_F(CupsPrinting, ALabelOfTextAndCodesScansFromThePrintedPage) {
    ASSERT_EQ(TvkOpenPrinter("Plain Label Printer"), 0);
    ASSERT_EQ(TvkStartJob(600, 400, 0, 0, 0, "label"), 0);
    ASSERT_EQ(TvkDrawText("Label text 42", 20, 10, 400, 40, "DejaVu Sans", 0, 0), 0);
    ASSERT_EQ(TvkDraw1DBarcode("LABEL-128", 28, 20, 70, 0, 90, 24), 0);
    ASSERT_EQ(TvkDraw2DQRCode("qr on paper", 420, 20, 0, 0), 0);
    ASSERT_EQ(TvkDraw2DPdf417("pdf417 on paper", 20, 220, 0, 0), 0);
    ASSERT_EQ(TvkCommitJob(), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cups.waitForJob(kPlain, 0, bytes)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(bytes);
    ASSERT_EQ(pages.size(), 1u);
    const tolv::barcode::test::GreyImage image = scannable(pages[0]);
    const struct {
        const char* format;
        const char* text;
    } codes[] = {{"Code128", "LABEL-128"}, {"QRCode", "qr on paper"}, {"PDF417", "pdf417 on paper"}};
    for (const auto& c : codes) {
        const tolv::barcode::test::Decoded d = tolv::barcode::test::decodeZxing(image, c.format);
        EXPECT_TRUE(d.ok) << c.format;
        EXPECT_EQ(d.bytes, c.text) << c.format;
    }
    // Printer pages carry single-bit text: the text's rows hold only black and white.
    int ink = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 20; x < 420; ++x) {
            const uint8_t v = image.pixels[static_cast<size_t>(y) * image.width + x];
            EXPECT_TRUE(v == 0 || v == 255) << x << "," << y << " = " << int(v);
            ink += v == 0;
        }
    }
    EXPECT_GT(ink, 100);
}

TEST_F(CupsPrinting, PrinterListSizedThenFilled) {
    const int size = TvkGetAllPrinters(nullptr, 0);
    const std::string all = "K68 Label Printer\nOther Queue\nPlain Label Printer";  // the scheduler's order
    ASSERT_EQ(size, static_cast<int>(all.size()) + 1);
    std::string buffer(static_cast<size_t>(size), 'x');
    EXPECT_EQ(TvkGetAllPrinters(buffer.data(), size - 1), size);  // too small: untouched
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(TvkGetAllPrinters(buffer.data(), size), size);
    EXPECT_EQ(std::string(buffer.c_str()), all);
    const std::string supported = "K68 Label Printer\nPlain Label Printer";
    ASSERT_EQ(TvkGetSupportedPrinters(nullptr, 0), static_cast<int>(supported.size()) + 1);
    std::string small(supported.size() + 1, 'x');
    ASSERT_EQ(TvkGetPrinters(small.data(), static_cast<int>(small.size()), 1), static_cast<int>(small.size()));
    EXPECT_EQ(std::string(small.c_str()), supported);
}

}  // namespace
