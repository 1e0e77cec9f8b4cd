// wyPrinter over a recording layer in place of Tolvprint, the spooler helpers and the clock:
// every call is written down in order, the spooler's job counts and Tolvprint's results are the
// test's, and time passes only when the printer sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "CompletedPages.h"
#include "src/printer/wyPrinter/wyPrinter.h"

namespace {

// Stands in for the library, the spooler and the clock. Most overrides first write their call as
// text into one list, so a test can compare a whole run with the sequence it expects. A commit and
// a stop may record from two threads, so the list has a lock; the answers and hooks are set before
// the second thread starts.
class Recorder : public WyPrinterServices {
public:
    // Any value but 0 makes openPrinter fail and leaves openedName as it was.
    int openResult = 0;
    int setParamResult = -1;  // -1: refuse outside the library's ranges, as TvkSetParam does
    std::string openedName;   // what TvkGetPrinterName reports; empty: no printer open
    std::vector<int> jobCounts;  // answers of printerJobCount in turn, then 0
    // Runs on the thread that asks, after the call is recorded and before its answer is taken,
    // with m_mutex free. A test can therefore hold a commit inside its query while another thread
    // goes on recording.
    std::function<void()> onJobCount;
    // Gets the length of the pause and runs before the clock moves on; like onJobCount it may
    // block its thread.
    std::function<void(uint32_t)> onSleep;

    // Returns a copy made under the lock, so a caller can walk it while another thread still
    // records.
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Counts entries equal to the whole text, arguments included; each comparison adds 0 or 1.
    size_t count(const std::string& call) {
        size_t n = 0;
        for (const std::string& c : calls()) n += c == call;
        return n;
    }

    // A failed open is recorded too, but only result 0 changes which printer counts as open.
    int openPrinter(const char* name) override {
        record(std::string("TvkOpenPrinter(") + name + ")");
        if (openResult == 0) openedName = name;
        return openResult;
    }
    int closePrinter() override {
        record("TvkClosePrinter");
        openedName.clear();
        return 0;
    }
    // Not recorded, so the expected call lists do not show this query. With no printer open it
    // returns 3 and leaves the buffer untouched; otherwise the name is cut to fit 261 bytes with
    // its terminator.
    int getPrinterName(char* buffer) override {
        if (openedName.empty()) return 3;
        std::snprintf(buffer, 261, "%s", openedName.c_str());
        return 0;
    }
    // A null job name is written as "null", because adding a null char pointer to a std::string is
    // undefined.
    int startJob(int w, int h, int third, int orientation, int unit, const char* name) override {
        record("TvkStartJob(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(third) + "," +
               std::to_string(orientation) + "," + std::to_string(unit) + "," + (name ? name : "null") + ")");
        return 0;
    }
    // A null palette is written as -1, which keeps it apart from a palette with a count of 0.
    int drawBitmap(const TvkBitmap* b, const TvkPalette* p, int x, int y, int w, int h, int threshold) override {
        record("TvkDrawBitmap(" + std::to_string(b->width) + "x" + std::to_string(b->height) + ",palette " +
               std::to_string(p ? p->count : -1) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
               std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(threshold) + ")");
        return 0;
    }
    // Position and size are left out of the text, so a test cannot tell them apart here.
    int drawImage(const char* source, int, int, int, int, int threshold) override {
        record(std::string("TvkDrawImage(") + source + "," + std::to_string(threshold) + ")");
        return 0;
    }
    // Returns 5 and not 0. The test that stops a job during the spooler wait sees this call once
    // and still expects the stop to succeed.
    int endPage() override {
        record("TvkEndPage");
        return 5;
    }
    int commitJob() override {
        record("TvkCommitJob");
        return 0;
    }
    // A setParamResult of 0 or more is returned as it is. Otherwise the range check applies: id 2
    // takes 0 to 14, so 15 gives 2, while 255 passes for ids 1 to 3. Entry 0 of the table is a
    // filler that lets id be the index, and id is checked before it is used as one.
    int setParam(int id, int value) override {
        record("TvkSetParam(" + std::to_string(id) + "," + std::to_string(value) + ")");
        if (setParamResult >= 0) return setParamResult;
        const int highest[] = {0, 3, 14, 4};
        return (id >= 1 && id <= 3 && ((value >= 0 && value <= highest[id]) || value == 255)) ? 0 : 2;
    }
    // The lock is taken again only after the hook returns: a hook that blocks while m_mutex is
    // held would stop the other thread from recording. Once jobCounts is used up the answer stays
    // 0, an empty queue.
    int printerJobCount(const char* printer) override {
        record(std::string("jobCount(") + printer + ")");
        if (onJobCount) onJobCount();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nextCount < jobCounts.size()) return jobCounts[m_nextCount++];
        return 0;
    }
    void deleteAllPrinterJobs(const char* printer) override {
        record(std::string("deleteAllPrinterJobs(") + printer + ")");
    }
    // Does not really wait: it only adds ms to the clock, so a timeout of five seconds passes at
    // once. The hook runs first, so the clock still shows the old time while the hook blocks.
    void sleepMs(uint32_t ms) override {
        record("sleep " + std::to_string(ms));
        if (onSleep) onSleep(ms);
        m_now += ms;
    }
    uint64_t tickMs() override { return m_now.load(); }

private:
    // Takes m_mutex itself. The mutex is not recursive, so a caller must not hold it already.
    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    // Guards m_calls and m_nextCount.
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
    size_t m_nextCount = 0;
    // Atomic because tickMs reads it without the lock while another thread may be sleeping.
    std::atomic<uint64_t> m_now{1000000};
};

// A page the size of the rendered one, as page rendering hands it over.
void handPage(wyPrinter& printer, int width, int height) {
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height, 0x80);
    // release() gives up ownership, so from here the raw pointer belongs to the printer. Its
    // address is passed because the printer sets it to null on taking the page.
    PageBitmap* page = PageBitmap::fromGrey(grey.data(), width, height).release();
    // Height comes before width here, the reverse of fromGrey. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_TRUE(printer.drawImageBitmap(&page, height, width));
    EXPECT_EQ(page, nullptr) << "the printer took the page over";
}

// A copy of the three values of LastError, so that they can be compared after further calls.
struct Record {
    bool success;
    int code;
    std::string text;
};

Record lastError() { return {LastError::success(), LastError::code(), LastError::text()}; }

// One scenario of the table: what it does, the calls it must make in order, its record.
struct Case {
    const char* name;
    std::string printerName;
    // May be null when the case needs no preparation. The calls it causes count towards the
    // expected list.
    std::function<void(wyPrinter&, Recorder&)> setUp;
    // Returns one int even for several calls: bool results are added up, so two successes give 2.
    std::function<int(wyPrinter&, Recorder&)> act;
    int result;
    // Must match the recorded list entirely, in order and with nothing extra.
    std::vector<std::string> calls;
    Record record;
    std::vector<std::string> lines = {};  // console lines the case must write
};

// The expected calls spell this name out again, so a change here must be made there too.
const std::string kK68 = "K68 Label Printer";
const std::string kOk = "no error!";

std::vector<Case> cases() {
    // startJob itself empties the queue, which is why deleteAllPrinterJobs appears in the expected
    // calls of every case that starts a job.
    const auto started = [](wyPrinter& p, Recorder&) { p.startJob(0, 1); };
    return {
        {"commit without a page", kK68, started,
         [](wyPrinter& p, Recorder&) { return p.commitJob(1, 1, ""); }, 0, {"deleteAllPrinterJobs(K68 Label Printer)"},
         {false, 22, "drawImage first!"}},
        {"commit before startJob frees the page", kK68, [](wyPrinter& p, Recorder&) { handPage(p, 384, 240); },
         [](wyPrinter& p, Recorder&) {
             // The weight of ten keeps the two results apart: a first commit that printed one copy
             // would give 10, not 0. The first is refused because no job is started, yet it uses
             // up the page, so the second fails for want of one.
             const int first = p.commitJob(1, 1, "");
             p.startJob(0, 1);
             return first * 10 + p.commitJob(1, 1, "");  // the second finds no page left
         },
         0, {"deleteAllPrinterJobs(K68 Label Printer)"}, {false, 22, "drawImage first!"}},
        {"zero copies print nothing and free the page", kK68,
         [](wyPrinter& p, Recorder&) {
             p.startJob(0, 1);
             handPage(p, 384, 240);
         },
         [](wyPrinter& p, Recorder&) { return p.commitJob(1, 0, "") * 10 + p.commitJob(1, 1, ""); }, 0,
         {"deleteAllPrinterJobs(K68 Label Printer)"}, {false, 22, "drawImage first!"}},
        {"one copy of 384 x 240 dots", kK68,
         [](wyPrinter& p, Recorder& r) {
             p.connectPrinter(kK68, 0);
             p.startJob(0, 1);
             handPage(p, 384, 240);
             // The queue answers 1, 1 and then 0, giving three queries with two pauses of 50 ms
             // between them. At 8 dots a millimetre, 384 x 240 dots are 48 x 30 mm, sent as 4800
             // and 3000. The first pause is 5 ms a row: 240 x 5 = 1200.
             r.jobCounts = {1, 1};
         },
         [](wyPrinter& p, Recorder&) { return p.commitJob(3, 1, ""); }, 1,
         {"TvkOpenPrinter(K68 Label Printer)", "deleteAllPrinterJobs(K68 Label Printer)",
          "TvkStartJob(4800,3000,300,0,1,null)", "TvkDrawBitmap(384x240,palette 256,0,0,0,0,257)", "TvkCommitJob",
          "sleep 1200", "jobCount(K68 Label Printer)", "sleep 50", "jobCount(K68 Label Printer)", "sleep 50",
          "jobCount(K68 Label Printer)"},
         {true, 0, kOk}},
        {"a side of 385 dots is cut to whole millimetres", kK68,
         [](wyPrinter& p, Recorder&) {
             // 385 / 8 is 48 and 17 / 8 is 2 in whole numbers, sent as 4800 and 200, while the
             // bitmap keeps its full 385 x 17 dots. The pause is 17 x 5 = 85 ms. With no job
             // counts set, the first query already answers 0.
             p.startJob(0, 1);
             handPage(p, 385, 17);
         },
         [](wyPrinter& p, Recorder&) { return p.commitJob(1, 1, ""); }, 1,
         {"deleteAllPrinterJobs(K68 Label Printer)", "TvkStartJob(4800,200,300,0,1,null)",
          "TvkDrawBitmap(385x17,palette 0,0,0,0,0,257)", "TvkCommitJob", "sleep 85", "jobCount(K68 Label Printer)"},
         {true, 0, kOk}},
        {"label type 5 is refused before anything is opened", kK68, nullptr,
         [](wyPrinter& p, Recorder&) { return p.setPrintLabelType(5); }, 0, {}, {false, -3, "no support!"}},
        {"label types 1 to 4 are gap types 2, 3, 0, 1", kK68, nullptr,
         [](wyPrinter& p, Recorder&) {
             return p.setPrintLabelType(1) + p.setPrintLabelType(2) + p.setPrintLabelType(3) + p.setPrintLabelType(4);
         },
         4,
         {"TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(1,2)", "TvkOpenPrinter(K68 Label Printer)",
          "TvkSetParam(1,3)", "TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(1,0)",
          "TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(1,1)"},
         {true, 0, kOk}},
        {"density 1 and 10 are darkness 5 and 9", kK68, nullptr,
         [](wyPrinter& p, Recorder&) { return p.setPrintDensity(1) + p.setPrintDensity(10); }, 2,
         {"TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(2,5)", "TvkOpenPrinter(K68 Label Printer)",
          "TvkSetParam(2,9)"},
         {true, 0, kOk}},
        {"density 16 becomes 15, which the library refuses", kK68, nullptr,
         [](wyPrinter& p, Recorder&) { return p.setPrintDensity(16); }, 0,
         {"TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(2,15)"}, {false, -1, "set print cncentration error!"},
         {"error:setPrintConcentration -->TvkSetParam error!"}},
        {"speed 0 and 9 are kept to 0 and 4", kK68, nullptr,
         [](wyPrinter& p, Recorder&) { return p.setPrintSpeed(0) + p.setPrintSpeed(9); }, 2,
         {"TvkOpenPrinter(K68 Label Printer)", "TvkSetParam(3,0)", "TvkOpenPrinter(K68 Label Printer)",
          "TvkSetParam(3,4)"},
         {true, 0, kOk}},
        {"speed for a printer that does not open is not written anywhere", "K99 Label Printer",
         [](wyPrinter&, Recorder& r) { r.openResult = 2; }, [](wyPrinter& p, Recorder&) { return p.setPrintSpeed(3); },
         0, {"TvkOpenPrinter(K99 Label Printer)"}, {false, -1, "set print speed error!"},
         {"error:setPrintSpeed -->TvkSetParam error!"}},
        {"density for a printer that does not open", "K99 Label Printer",
         [](wyPrinter&, Recorder& r) { r.openResult = 2; },
         [](wyPrinter& p, Recorder&) { return p.setPrintDensity(8); }, 0, {"TvkOpenPrinter(K99 Label Printer)"},
         {false, -1, "set print cncentration error!"}, {"error:setPrintConcentration -->TvkOpenPrinter error!"}},
        {"stop without a job", kK68, nullptr, [](wyPrinter& p, Recorder&) { return p.stopPrint(); }, 0, {},
         {true, 0, kOk}},
        {"stop between pages", kK68, started, [](wyPrinter& p, Recorder&) { return p.stopPrint(); }, 1,
         {"deleteAllPrinterJobs(K68 Label Printer)", "sleep 500", "sleep 1000"}, {true, 0, kOk}},
        {"a connection failure", kK68, [](wyPrinter&, Recorder& r) { r.openResult = 2; },
         [](wyPrinter& p, Recorder&) { return p.connectPrinter(kK68, 0); }, 0, {"TvkOpenPrinter(K68 Label Printer)"},
         {false, 22, "error:printImg -->TvkOpenPrinter error!"}},
    };
}

// Gives each test a recorder, a fresh error record and a captured console.
class WyPrinterCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink can be called from the thread of an asynchronous commit, so the list of lines
        // has its own lock.
        platform::Console::setSink([this](std::string line) {
            // The newline is dropped so that lines compare equal to plain texts.
            if (!line.empty() && line.back() == '\n') line.pop_back();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_console.push_back(line);
        });
        LastError::set(true, 0, "no error!");
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        platform::Console::setSink(nullptr);
        wyPrinter(recorder).endJob();  // the family's job flag is process-wide
    }
    std::vector<std::string> console() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_console;
    }
    Recorder recorder;
    std::mutex m_mutex;
    std::vector<std::string> m_console;
};

// Runs the table. Each case gets its own recorder and printer, and the error record and console
// are reset first, so that nothing of one case can satisfy or spoil the next.
TEST_F(WyPrinterCalls, EdgeCasesInOrder) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Recorder r;
        LastError::set(true, 0, "no error!");
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_console.clear();
        }
        {
            // The printer works through r, so r is declared outside this block and outlives it.
            wyPrinter printer(r);
            printer.setPrinterName(c.printerName);
            if (c.setUp) c.setUp(printer, r);
            EXPECT_EQ(c.act(printer, r), c.result);
            // Calls and error record are checked before the endJob below, so whatever that does is
            // not part of the expectation.
            EXPECT_EQ(r.calls(), c.calls);
            const Record got = lastError();
            EXPECT_EQ(got.success, c.record.success);
            EXPECT_EQ(got.code, c.record.code);
            EXPECT_EQ(got.text, c.record.text);
            const auto written = console();
            // The listed lines must be among those written; further lines do no harm.
            for (const std::string& line : c.lines)
                EXPECT_NE(std::find(written.begin(), written.end(), line), written.end()) << line;
            // The job flag is shared by all printers of the family. Left set, it would make a
            // later case such as the stop without a job find one running.
            printer.endJob();
        }
    }
}

TEST_F(WyPrinterCalls, EachCopyIsReportedOnceTheSpoolerHasLetItGo) {
    wyPrinter printer(recorder);
    printer.setPrinterName(kK68);
    printer.startJob(0, 3);
    handPage(printer, 80, 40);
    // Each copy polls until it reads 0: the first takes 1, 0, the second 0, the third 2, 1, 0.
    // That makes the six queries checked below.
    recorder.jobCounts = {1, 0, 0, 2, 1, 0};
    EXPECT_EQ(printer.commitJob(7, 3, ""), 3);
    EXPECT_EQ(recorder.count("TvkCommitJob"), 3u);
    EXPECT_EQ(recorder.count("jobCount(K68 Label Printer)"), 6u);
    const auto [pages, copies] = completedPages(printer);
    EXPECT_EQ(pages, (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(copies, (std::vector<int>{1, 2, 3}));
}

TEST_F(WyPrinterCalls, ACopyTheSpoolerKeepsTimesOutAfterFiveSeconds) {
    wyPrinter printer(recorder);
    printer.setPrinterName(kK68);
    printer.startJob(0, 2);
    handPage(printer, 80, 40);
    // Far more answers than the wait can use, so the queue never looks empty and only the timeout
    // ends it.
    recorder.jobCounts = std::vector<int>(1000, 1);
    EXPECT_EQ(printer.commitJob(1, 2, ""), 0);
    EXPECT_EQ(LastError::text(), "print image timeout!");
    EXPECT_EQ(LastError::code(), 22);
    EXPECT_EQ(recorder.count("TvkCommitJob"), 1u) << "no further copy";
    // 5000 ms of 50 ms polls after the 200 ms pause.
    EXPECT_EQ(recorder.count("sleep 50"), 100u);
    // The message complains of the page and not of the job, so the job is still started after a
    // timeout.
    EXPECT_EQ(printer.commitJob(1, 1, ""), 0) << "the page was freed";
    EXPECT_EQ(LastError::text(), "drawImage first!");
}

TEST_F(WyPrinterCalls, AStopThatThePageNeverSeesGivesUpAfterItsRounds) {
    wyPrinter printer(recorder);
    printer.setPrinterName(kK68);
    printer.startJob(0, 1);
    handPage(printer, 384, 240);
    // The commit stays inside its spooler query until the stop has given up.
    std::promise<void> inQuery, release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    // Only the first query blocks; later ones return at once. The flag is touched by the commit's
    // thread alone.
    recorder.onJobCount = [&] {
        if (!first) return;
        first = false;
        inQuery.set_value();
        released.wait();
    };
    auto commit = std::async(std::launch::async, [&] { return printer.commitJob(1, 1, ""); });
    // Without this wait the stop could run before the commit has begun and would then meet an idle
    // printer.
    inQuery.get_future().wait();
    // The rounds pass on the recorder's clock, so the stop gives up without a real delay while the
    // commit is still held.
    EXPECT_FALSE(printer.stopPrint());
    EXPECT_EQ(recorder.count("sleep 500"), 8u) << "(240 / 240) x 2 + 6 rounds";
    // Must come before commit.get(), which would otherwise wait for a commit that cannot go on.
    release.set_value();
    EXPECT_EQ(commit.get(), 1) << "the stop was withdrawn: the copy finishes";
    EXPECT_TRUE(printer.stopPrint()) << "a later stop between pages succeeds";
}

// A selection renames the object while its commit polls the spooler by the queue's name: each
// poll asks after one whole name the object had (run it in the thread-sanitizer tree).
TEST_F(WyPrinterCalls, RenamesBesideTheSpoolerWaitAskAfterWholeNames) {
    wyPrinter printer(recorder);
    // The second is past the short-string size, so that a rename reallocates.
    const std::string names[] = {kK68, "K68 Label Printer (a second queue of the same printer, renamed)"};
    printer.setPrinterName(names[0]);
    printer.startJob(0, 1);
    handPage(printer, 80, 40);
    // Forty answers of 1 and then 0 make 41 queries. Their forty pauses of 50 ms come to 2000 ms,
    // well inside the five-second limit.
    recorder.jobCounts = std::vector<int>(40, 1);
    // The recorder's sleep takes no real time; this short real pause lets the renaming thread run
    // between two queries.
    recorder.onSleep = [](uint32_t) { std::this_thread::sleep_for(std::chrono::microseconds(200)); };
    std::atomic<bool> done{false};
    std::thread renamer([&] {
        for (size_t i = 0; !done; ++i) printer.setPrinterName(names[i % 2]);
    });
    EXPECT_EQ(printer.commitJob(1, 1, ""), 1);
    // Set before the join, since the renaming loop ends on nothing else.
    done = true;
    renamer.join();
    size_t polls = 0;
    for (const std::string& call : recorder.calls()) {
        // rfind with position 0 tests only the start of the text, so this skips entries that are
        // not queue queries.
        if (call.rfind("jobCount(", 0) != 0) continue;
        ++polls;
        // Equality with the full text would catch a name mixed from both.
        EXPECT_TRUE(call == "jobCount(" + names[0] + ")" || call == "jobCount(" + names[1] + ")") << call;
    }
    EXPECT_EQ(polls, 41u);
}

TEST_F(WyPrinterCalls, AStopDuringTheSpoolerWaitCountsTheQueuedCopyAndEndsTheJob) {
    wyPrinter printer(recorder);
    printer.setPrinterName(kK68);
    printer.startJob(0, 3);
    handPage(printer, 80, 40);
    // The queue never reads empty, so the commit can end early only through the stop.
    recorder.jobCounts = std::vector<int>(1000, 1);
    // The commit waits in its first spooler query until the stop is asked for; the stop's first
    // round lasts until the commit has ended.
    std::promise<void> inQuery, stopAsked;
    std::shared_future<void> asked = stopAsked.get_future().share();
    // Declared before the hooks because onSleep captures it; it is filled before stopPrint runs on
    // this thread.
    std::future<int> commit;
    bool firstQuery = true, firstRound = true;
    recorder.onJobCount = [&] {
        if (!firstQuery) return;
        firstQuery = false;
        inQuery.set_value();
        asked.wait();
    };
    // The commit's own pauses come through this hook too. For an 80 x 40 page they are 200 and 50
    // ms, so the 500 picks out the stop's round, and the commit's thread leaves before touching
    // firstRound or waiting for itself.
    recorder.onSleep = [&](uint32_t ms) {
        if (ms != 500 || !firstRound) return;
        firstRound = false;
        // Signalled before the wait below: the commit is held in its query until then, so the
        // other order would block both threads for good.
        stopAsked.set_value();
        commit.wait();
    };
    commit = std::async(std::launch::async, [&] { return printer.commitJob(4, 3, ""); });
    inQuery.get_future().wait();
    EXPECT_TRUE(printer.stopPrint());
    // One of three copies: the one already queued is counted and the other two are not sent.
    EXPECT_EQ(commit.get(), 1);
    EXPECT_EQ(recorder.count("TvkCommitJob"), 1u);
    EXPECT_EQ(recorder.count("TvkEndPage"), 1u);
    const auto [pages, copies] = completedPages(printer);
    EXPECT_EQ(pages, std::vector<int>{4});
    EXPECT_EQ(copies, std::vector<int>{1});
    const std::vector<std::string> lines = console();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "cancle print m_pictureCount:1"), lines.end());
    // The stop ended the job: the next page is refused.
    handPage(printer, 80, 40);
    // Refused for want of a started job, although a page has just been handed over.
    EXPECT_EQ(printer.commitJob(5, 1, ""), 0);
    EXPECT_EQ(LastError::text(), "first startJob!");
}

TEST_F(WyPrinterCalls, ASecondPageReplacesTheFirstAndARasterRefusesBoth) {
    wyPrinter printer(recorder);
    printer.setPrinterName(kK68);
    printer.startJob(0, 1);
    handPage(printer, 80, 40);
    handPage(printer, 160, 24);  // the first page is freed (the sanitizer tree sees a leak otherwise)
    EXPECT_EQ(printer.commitJob(1, 1, ""), 1);
    EXPECT_EQ(recorder.count("TvkDrawBitmap(160x24,palette 0,0,0,0,0,257)"), 1u);
    // The address passed is valid but the pointer stored there is null, and that is refused.
    PageBitmap* none = nullptr;
    EXPECT_FALSE(printer.drawImageBitmap(&none, 1, 1));
}

TEST_F(WyPrinterCalls, NamesDecideTypeAndMode) {
    struct NameCase {
        std::string name;
        bool typeResult;
        int typeCode;  // after getDeviceType, from 0x1234
        int mode;      // after getPrintMode, from 9
    } names[] = {
        {"K33 Label Printer", true, 0xC901, 1},
        {"K68V", true, 0xCA01, 9},
        {"K68 Label Printer", true, 0x1234, 2},
        {"Z9 Ododu Zidarur", true, 0x1234, 9},
        {"", false, 0x1234, 1},
    };
    for (const NameCase& n : names) {
        wyPrinter printer(recorder);
        printer.setPrinterName(n.name);
        // 0x1234 here and 9 below are starting values: finding them again shows that the name left
        // the field alone. "K68V" changes the type but not the mode, "K68 Label Printer" the mode
        // but not the type.
        printer.m_typeCode = 0x1234;
        std::string text;
        EXPECT_EQ(printer.getDeviceType(&text), n.typeResult) << n.name;
        EXPECT_EQ(printer.m_typeCode, n.typeCode) << n.name;
        int mode = 9;
        EXPECT_TRUE(printer.getPrintMode(&mode));
        EXPECT_EQ(mode, n.mode) << n.name;
    }
    std::string scope;
    // Asked of a printer that was given no name, so the answer does not depend on one. The text is
    // compared exactly, tabs and newlines included.
    EXPECT_TRUE(wyPrinter(recorder).getDensityScope(&scope));
    EXPECT_EQ(scope, "{\n\t\"densityMax\" : 15,\n\t\"densityMin\" : 6\n}\n");
}

TEST_F(WyPrinterCalls, ClosingLeavesAnotherPrintersOpenQueueAlone) {
    wyPrinter k33(recorder), k68(recorder);
    k33.setPrinterName("K33 Label Printer");
    k68.setPrinterName(kK68);
    ASSERT_TRUE(k33.connectPrinter("K33 Label Printer", 0));
    // Both printers share one recorder, so this second open replaces K33 as the open printer.
    // Closing k33 then reports success without closing anything.
    ASSERT_TRUE(k68.connectPrinter(kK68, 0));
    EXPECT_TRUE(k33.closePrinterConnect());
    EXPECT_EQ(recorder.count("TvkClosePrinter"), 0u) << "Tolvprint has K68 open, not K33";
    EXPECT_TRUE(k68.closePrinterConnect());
    EXPECT_EQ(recorder.count("TvkClosePrinter"), 1u);
}

TEST(PageBitmapPixels, GreyBytesBecomeOpaqueGreyPixels) {
    const uint8_t grey[] = {0, 128, 255, 1};
    auto bitmap = PageBitmap::fromGrey(grey, 2, 2);
    EXPECT_EQ(bitmap->pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu, 0xFF010101u}));
    const TvkBitmap view = bitmap->view();
    EXPECT_EQ(view.width, 2);
    EXPECT_EQ(view.height, 2);
    // The view points into the bitmap's own pixels and copies nothing.
    EXPECT_EQ(view.pixels, bitmap->pixels.data());
}

}  // namespace
