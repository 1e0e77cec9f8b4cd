/*
 * Tests PrintSpooler in two ways: the name and media rules are called directly with tables of
 * literals, and the rest runs against a CUPS server that a fixture starts with three queues. The
 * server tests drive PrintSpooler's static calls, then check either its own answers or the bytes
 * the fixture captured for a queue. Each such test gets a fixture object of its own, so job
 * indexes start at 0 and queue changes don't carry over. The last test points libcups at a socket
 * path that does not exist.
 */
#include "platform/PrintSpooler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <thread>

#include "tools/cupsFixture/CupsFixture.h"
#include "tools/cupsFixture/PwgRaster.h"

namespace platform {
namespace {

using Result = PrintSpooler::Result;

// The mapping swaps single characters, so a leading blank survives as a leading underscore. The
// third check applies queueNameOf to a queue name and expects no change, which is what lets a
// caller pass either form.
TEST(PrintSpoolerNames, BlanksAndUnderscoresNameTheSameQueue) {
    struct Case {
        const char* shown;
        const char* queue;
    } cases[] = {
        {"K68 Label Printer", "K68_Label_Printer"},
        {"Z9 Ododu Zidarur", "Z9_Ododu_Zidarur"},
        {"plain", "plain"},
        {" lead", "_lead"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintSpooler::queueNameOf(c.shown), c.queue);
        EXPECT_EQ(PrintSpooler::shownNameOf(c.queue), c.shown);
        EXPECT_EQ(PrintSpooler::queueNameOf(c.queue), c.queue);
    }
}

// Lengths are in hundredths of a millimetre: 50 mm gives 5000, and 4 in gives 4 x 25.4 = 101.6 mm,
// so 10160. The search goes through the default, the supported list and the ready list, and takes
// the first name that yields a size. Range bounds such as custom_max_108x1000mm end in a readable
// size too, but they are limits rather than sheets and must be passed over in any of the three
// places.
TEST(PrintSpoolerMedia, DefaultThenSupportedThenReady) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string mediaDefault;
        Names supported, ready;
        bool found;
        int width, length;
    } cases[] = {
        {"the default wins", "om_label_50x30mm", {"iso_a4_210x297mm"}, {"iso_a6_105x148mm"}, true, 5000, 3000},
        {"no default: the first supported", "", {"na_index-4x6_4x6in", "iso_a4_210x297mm"}, {"iso_a6_105x148mm"},
         true, 10160, 15240},
        {"an unknown default is none", "roll-of-something", {"iso_a4_210x297mm"}, {}, true, 21000, 29700},
        {"custom ranges name no size", "", {"custom_min_25.4x25.4mm", "custom_max_108x1000mm", "oe_4x3-label_4x3in"},
         {}, true, 10160, 7620},
        {"no default or supported: the first ready", "", {}, {"bogus", "iso_a6_105x148mm"}, true, 10500, 14800},
        {"nothing", "", {}, {}, false, -1, -1},
        {"nothing that names a size", "x", {"custom_min_1x1in"}, {"y"}, false, -1, -1},
        {"roll ranges name no size", "", {"roll_min_1x0.25in", "roll_max_4.25x39.37in", "om_label_50x30mm"}, {},
         true, 5000, 3000},
        {"ranges of either class in the ready list", "",
         {"roll_max_4x100in"},
         {"custom_max_4x6in", "roll_min_1x0.25in", "iso_a6_105x148mm"},
         true, 10500, 14800},
        {"a range as the default is none", "roll_min_1x0.25in", {}, {"iso_a6_105x148mm"}, true, 10500, 14800},
        {"only ranges", "", {"roll_min_1x0.25in", "custom_min_1x1in"}, {"roll_max_4x100in"}, false, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at -1, the value the cases without a size expect afterwards, so a failed
        // lookup must not leave half a result behind.
        int width = -1, length = -1;
        EXPECT_EQ(PrintSpooler::mediaOf(c.mediaDefault, c.supported, c.ready, width, length), c.found) << c.what;
        EXPECT_EQ(width, c.width) << c.what;
        EXPECT_EQ(length, c.length) << c.what;
    }
}

// Pages read back from captured PWG raster bytes with libcups's own reader.
using qvtest::RasterPage;

// GoogleTest builds a new object of this class for each test, hence a new fixture and fresh queues
// each time.
class PrintSpoolerCups : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the bodies can rely on a
    // started server.
    void SetUp() override {
        const std::string reason = qvtest::CupsFixture::unavailableReason();
        if (!reason.empty()) GTEST_SKIP() << reason;
        // The queues differ on purpose: one has a kind and no resolution of its own, one has no
        // kind (-1) but 300 dpi and a default medium, and one has kind 0, which must still count
        // as a kind.
        ASSERT_TRUE(cups.start({{"K68_Label_Printer", 5, 0, ""},
                                {"Plain_Queue", -1, 300, "om_label_50x30mm"},
                                {"Odd", 0, 0, ""}}))
            << cups.error();
    }
    qvtest::CupsFixture cups;
};

TEST_F(PrintSpoolerCups, ListsQueuesWithShownNamesKindsAndResolutions) {
    std::vector<PrintSpooler::PrinterInfo> printers;
    ASSERT_EQ(PrintSpooler::listPrinters(printers), Result::Ok);
    ASSERT_EQ(printers.size(), 3u);
    // Keyed by shown name, so that the checks don't depend on the order in which the server lists
    // its queues.
    std::map<std::string, PrintSpooler::PrinterInfo> byName;
    for (const auto& p : printers) byName[p.name] = p;
    // Indexing the map with a missing name would insert an empty entry, so presence is asserted
    // first.
    ASSERT_TRUE(byName.count("K68 Label Printer"));
    EXPECT_EQ(byName["K68 Label Printer"].queue, "K68_Label_Printer");
    EXPECT_TRUE(byName["K68 Label Printer"].hasKind);
    EXPECT_EQ(byName["K68 Label Printer"].kind, 5);
    // The queue was set up with resolution 0 and is reported with 203 dpi.
    EXPECT_EQ(byName["K68 Label Printer"].dpiX, 203);
    EXPECT_TRUE(byName["K68 Label Printer"].accepting);
    // A kind of -1 in the setup comes back as hasKind false, unlike the 0 of "Odd" below, which is
    // a real value.
    EXPECT_FALSE(byName["Plain Queue"].hasKind);
    EXPECT_EQ(byName["Plain Queue"].dpiX, 300);
    EXPECT_EQ(byName["Plain Queue"].dpiY, 300);
    // The queue's default om_label_50x30mm, turned into hundredths of a millimetre.
    EXPECT_EQ(byName["Plain Queue"].mediaWidth, 5000);
    EXPECT_EQ(byName["Plain Queue"].mediaLength, 3000);
    EXPECT_TRUE(byName["Odd"].hasKind);
    EXPECT_EQ(byName["Odd"].kind, 0);
}

// Both spellings lead to the same queue, and info always carries the pair: queue with underscores,
// name with blanks.
TEST_F(PrintSpoolerCups, FindsAQueueByShownOrQueueNameAndRefusesOthers) {
    PrintSpooler::PrinterInfo info;
    ASSERT_EQ(PrintSpooler::findPrinter("K68 Label Printer", info), Result::Ok);
    EXPECT_EQ(info.queue, "K68_Label_Printer");
    EXPECT_EQ(info.kind, 5);
    ASSERT_EQ(PrintSpooler::findPrinter("Plain_Queue", info), Result::Ok);
    EXPECT_EQ(info.name, "Plain Queue");
    EXPECT_EQ(info.dpiX, 300);
    // Slash, hash, question mark and percent have a meaning of their own in a printer URI. Such
    // names must end as NoPrinter instead of reaching some other resource.
    for (const char* name : {"No Such Printer", "", "K68_Label_Printer/../x", "a#b", "a?b=1", "a%2Fb"})
        EXPECT_EQ(PrintSpooler::findPrinter(name, info), Result::NoPrinter) << name;
}

TEST_F(PrintSpoolerCups, RawJobsCarryTheBytesOncePerCopy) {
    // The zero and 0xFF bytes would expose any handling of the data as text, for instance a cut at
    // the first zero.
    const std::vector<uint8_t> bytes = {0x1B, 0x40, 0x00, 0xFF, 'A'};
    // A copy count of 0 still prints once.
    struct Case {
        int copies;
        int times;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    // Counts the queue's jobs from 0. It advances once per case, not per copy, because three
    // copies travel as one job whose 5 bytes are repeated to 15.
    size_t index = 0;
    for (const Case& c : cases) {
        int jobId = 0;
        ASSERT_EQ(PrintSpooler::printRaw("K68 Label Printer", "raw", bytes.data(), bytes.size(), c.copies, jobId),
                  Result::Ok);
        EXPECT_GT(jobId, 0);
        std::vector<uint8_t> got;
        ASSERT_TRUE(cups.waitForJob("K68_Label_Printer", index++, got)) << cups.logTail();
        std::vector<uint8_t> want;
        for (int i = 0; i < c.times; ++i) want.insert(want.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(got, want) << "copies " << c.copies;
    }
    int jobId = 0;
    EXPECT_EQ(PrintSpooler::printRaw("Missing Printer", "raw", bytes.data(), bytes.size(), 1, jobId),
              Result::NoPrinter);
}

TEST_F(PrintSpoolerCups, PageJobsArriveAsOnePwgRasterJob) {
    // Pages hold one byte a pixel, row by row: 16 x 3 = 48 bytes.
    PrintSpooler::GreyPage first{16, 3, std::vector<uint8_t>(48, 255)};
    PrintSpooler::GreyPage second{16, 3, std::vector<uint8_t>(48, 0)};
    // Single odd pixels pin down the layout: index 5 lies in the first row, 47 = 2 x 16 + 15 is
    // the last pixel of the last row, and index 16 below opens the second row. A flipped, shifted
    // or inverted page would not compare equal.
    first.grey[5] = 0;
    first.grey[47] = 0x80;
    second.grey[16] = 255;
    // Resolution in both directions, then width and length in hundredths of a millimetre. 10010 is
    // 100.1 mm and 3000 is 30 mm, which is where the size name custom_100.1x30mm_100.1x30mm comes
    // from.
    PrintSpooler::PageMedia media{203, 203, 10010, 3000};
    int jobId = 0;
    ASSERT_EQ(PrintSpooler::printPages("Plain Queue", "two pages", {first, second}, media, jobId), Result::Ok);
    EXPECT_GT(jobId, 0);
    std::vector<uint8_t> got;
    // Both pages are expected in job 0, so a job per page would fail the page count below.
    ASSERT_TRUE(cups.waitForJob("Plain_Queue", 0, got)) << cups.logTail();
    const std::vector<RasterPage> pages = qvtest::readPwgRaster(got);
    ASSERT_EQ(pages.size(), 2u);
    for (const RasterPage& page : pages) {
        EXPECT_EQ(page.header.cupsWidth, 16u);
        EXPECT_EQ(page.header.cupsHeight, 3u);
        EXPECT_EQ(page.header.cupsBitsPerPixel, 8u);
        EXPECT_EQ(page.header.HWResolution[0], 203u);
        EXPECT_STREQ(page.header.cupsPageSizeName, "custom_100.1x30mm_100.1x30mm");
    }
    // The grey values must arrive unchanged, the middle tone 0x80 included: no inversion and no
    // reduction to black and white.
    EXPECT_EQ(pages[0].pixels, first.grey);
    EXPECT_EQ(pages[1].pixels, second.grey);
}

TEST_F(PrintSpoolerCups, PageJobsRefuseMismatchedPages) {
    int jobId = 0;
    // One byte short of 16 x 3 = 48.
    PrintSpooler::GreyPage bad{16, 3, std::vector<uint8_t>(47, 255)};
    EXPECT_EQ(PrintSpooler::printPages("Plain Queue", "bad", {bad}, {}, jobId), Result::BadArgument);
    EXPECT_EQ(PrintSpooler::printPages("Plain Queue", "none", {}, {}, jobId), Result::BadArgument);
    // Both refusals must come before a job is created, so the queue stays empty.
    EXPECT_EQ(cups.jobCount("Plain_Queue"), 0u);
}

// The steps run in order and build on each other. Each state is switched off and on again before
// the next, so "reject" is judged on a queue that is not stopped.
TEST_F(PrintSpoolerCups, OnlineMeansAcceptingAndNotStopped) {
    struct Step {
        bool (qvtest::CupsFixture::*command)(const std::string&);
        bool online;
    } steps[] = {
        {&qvtest::CupsFixture::disable, false},
        {&qvtest::CupsFixture::enable, true},
        {&qvtest::CupsFixture::reject, false},
        {&qvtest::CupsFixture::accept, true},
    };
    PrintSpooler::PrinterInfo info;
    ASSERT_EQ(PrintSpooler::findPrinter("Odd", info), Result::Ok);
    EXPECT_TRUE(info.online());
    // rfind with position 0 only matches at the start, so this is a prefix test; the port after it
    // may vary.
    EXPECT_EQ(info.deviceUri.rfind("socket://127.0.0.1:", 0), 0u) << info.deviceUri;
    for (const Step& step : steps) {
        ASSERT_TRUE((cups.*step.command)("Odd"));
        ASSERT_EQ(PrintSpooler::findPrinter("Odd", info), Result::Ok);
        EXPECT_EQ(info.online(), step.online) << "accepting " << info.accepting << " stopped " << info.stopped;
    }
}

TEST_F(PrintSpoolerCups, JobsAreListedHeldAndCancelled) {
    // Without this the jobs could print and leave the list before the checks below look at them.
    ASSERT_TRUE(cups.disable("Odd"));  // jobs wait
    const uint8_t byte = 'x';
    int first = 0, second = 0;
    ASSERT_EQ(PrintSpooler::printRaw("Odd", "", &byte, 1, 1, first), Result::Ok);
    ASSERT_EQ(PrintSpooler::printRaw("Odd", "label", &byte, 1, 1, second), Result::Ok);
    std::vector<PrintSpooler::JobInfo> jobs;
    ASSERT_EQ(PrintSpooler::listJobs("Odd", jobs), Result::Ok);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].id, first);
    // The empty title given above is replaced by the default one.
    EXPECT_EQ(jobs[0].name, PrintSpooler::kDefaultJobTitle);
    EXPECT_EQ(jobs[0].user, PrintSpooler::currentUser());
    EXPECT_EQ(jobs[0].queue, "Odd");
    // Job states are IPP's numbers: 3 is pending, and the 4 expected after holdJob is
    // pending-held.
    EXPECT_EQ(jobs[0].state, 3);
    EXPECT_EQ(jobs[1].name, "label");

    EXPECT_EQ(PrintSpooler::holdJob("Odd", first), Result::Ok);
    PrintSpooler::JobInfo job;
    ASSERT_EQ(PrintSpooler::findJob("Odd", first, job), Result::Ok);
    EXPECT_EQ(job.state, 4);
    EXPECT_EQ(PrintSpooler::cancelJob("Odd", first), Result::Ok);
    // A cancelled job can still be found by its id, now inactive, while listJobs leaves it out.
    // That is why one job remains below.
    ASSERT_EQ(PrintSpooler::findJob("Odd", first, job), Result::Ok);
    EXPECT_FALSE(job.active());
    ASSERT_EQ(PrintSpooler::listJobs("Odd", jobs), Result::Ok);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, second);

    // The id exists, but on "Odd": a job counts only for the queue it was sent to.
    EXPECT_EQ(PrintSpooler::findJob("K68 Label Printer", second, job), Result::NoJob) << "another queue's job";
    EXPECT_EQ(PrintSpooler::findJob("Odd", 987654, job), Result::NoJob);
    EXPECT_EQ(PrintSpooler::findJob("No Such Queue", second, job), Result::NoPrinter);
    // The vector still holds a job from the previous listing, so success with no jobs has to empty
    // it.
    ASSERT_EQ(PrintSpooler::listJobs("K68 Label Printer", jobs), Result::Ok);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(PrintSpooler::listJobs("No Such Queue", jobs), Result::NoPrinter);
}

TEST_F(PrintSpoolerCups, PrinterValuesAreTheQueuesDefaults) {
    // Starts with a value, so the check below proves that an unset name clears the result. The
    // call itself still answers Ok, since the queue exists.
    std::optional<int> value = 9;
    ASSERT_EQ(PrintSpooler::readPrinterValue("K68 Label Printer", "PrintSpeed", value), Result::Ok);
    EXPECT_FALSE(value.has_value());
    ASSERT_EQ(PrintSpooler::writePrinterValue("K68 Label Printer", "PrintSpeed", 3), Result::Ok);
    // Written under the shown name and read under the queue name: both reach the same stored
    // default.
    ASSERT_EQ(PrintSpooler::readPrinterValue("K68_Label_Printer", "PrintSpeed", value), Result::Ok);
    EXPECT_EQ(value, 3);
    // The queue's own options read as values too ("tolvprint-kind" 5).
    ASSERT_EQ(PrintSpooler::readPrinterValue("K68 Label Printer", "tolvprint-kind", value), Result::Ok);
    EXPECT_EQ(value, 5);
    // Empty names and names with a blank or comma are refused on a queue that does exist, so the
    // answer is BadArgument and not NoPrinter.
    for (const char* bad : {"", "Print Speed", "a,b", "x-default,y"})
        EXPECT_EQ(PrintSpooler::writePrinterValue("K68 Label Printer", bad, 1), Result::BadArgument) << bad;
    // No queue is made for a name that has none.
    EXPECT_EQ(PrintSpooler::writePrinterValue("New Queue", "PrintSpeed", 1), Result::NoPrinter);
    std::vector<PrintSpooler::PrinterInfo> printers;
    ASSERT_EQ(PrintSpooler::listPrinters(printers), Result::Ok);
    // Still the three queues of SetUp, so the refused write added none.
    EXPECT_EQ(printers.size(), 3u);
    EXPECT_EQ(PrintSpooler::showPropertiesWindow("K68 Label Printer", true), Result::Failed);
}

// An unreachable server has its own answer, distinct from an empty printer list and from
// NoPrinter.
TEST(PrintSpoolerNoServer, AnswersNoServerWhenNothingListens) {
    // libcups reads CUPS_SERVER once per thread: ask from a fresh thread.
    ::setenv("CUPS_SERVER", "/nonexistent/qv/cups.sock", 1);
    std::thread([] {
        std::vector<PrintSpooler::PrinterInfo> printers;
        PrintSpooler::PrinterInfo info;
        EXPECT_EQ(PrintSpooler::listPrinters(printers), Result::NoServer);
        EXPECT_EQ(PrintSpooler::findPrinter("K68 Label Printer", info), Result::NoServer);
    }).join();
}

}  // namespace
}  // namespace platform
