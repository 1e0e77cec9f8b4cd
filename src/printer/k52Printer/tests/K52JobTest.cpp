// The K52 page job against the simulated family: the frames of a page, the step failures, the
// copy reports the printer sends on its own (sent by the test where their exact bytes matter),
// the stop while copies print, and queries from another thread meanwhile.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <json/json.h>

#include "src/printer/k52Printer/tests/K52Bench.h"
#include "tools/qvPrinterSim/SimCopyReports.h"

namespace {

using qvsim::SimCopyReports;

const Bytes kEpcA = {0xE2, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
const Bytes kEpcB = {0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
const char* kEpcAText = "E200112233445566778899AA";
// The commands of a page whose answers the host waits for: connect, print start, page start, EPC,
// page size, copy count, page end.
const std::vector<uint8_t> kPageAnswered = {0xC1, 0x01, 0x03, 0x70, 0x13, 0x15, 0xE3};

Bytes report(int page, const Bytes& epc = {}) { return SimCopyReports::report(page, epc); }
Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A page of `rows` rows `width` dots wide whose rows all differ (a diagonal and the row number).
Bytes distinctRows(int rows, int width) {
    const size_t stride = (size_t(width) + 7) / 8;
    Bytes page(size_t(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        page[size_t(r) * stride + (r / 8) % stride] |= uint8_t(0x80 >> (r % 8));
        page[size_t(r) * stride + stride - 1] ^= uint8_t(r & 0xFE);
    }
    return page;
}

unsigned char* copyOf(const Bytes& b) {
    auto* p = static_cast<unsigned char*>(std::malloc(b.size()));
    std::memcpy(p, b.data(), b.size());
    return p;
}

struct Lists {
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
};

size_t indexOf(const std::vector<qvsim::SimFrame>& frames, uint8_t command, size_t from = 0) {
    for (size_t i = from; i < frames.size(); ++i)
        if (frames[i].command == command) return i;
    return frames.size();
}

}  // namespace

class K52Job : public K52Bench {
protected:
    // Starts the simulated `model` and a printer object that knows its type code, as the
    // factory builds it.
    void begin(const char* model, const std::function<void(qvsim::SimProfile&)>& change = {}) {
        m_model = model;
        start(change);
        int code = 0;
        ASSERT_TRUE(p->getPrinterType(&code));
        resetRecord();
        sim->clearRecords();
    }
    // The printer sends no report unless the test does.
    void startQuiet(const char* model = "K52U") {
        begin(model, [](qvsim::SimProfile& s) { s.reportForm = "none"; });
    }
    // startPage, drawImage and commitJob as the SDK's export calls them.
    int print(const Bytes& page, int rows, int width, int number, int copies, const std::string& epc = "") {
        resetRecord();
        EXPECT_TRUE(p->startPage());
        EXPECT_TRUE(p->drawImage(copyOf(page), rows, width));
        resetRecord();
        return p->commitJob(number, copies, epc);
    }
    int printSmall(int copies, const std::string& epc = "", int number = 1) {
        return print(distinctRows(8, 32), 8, 32, number, copies, epc);
    }
    // Writes `writes` one by one, `gapMs` apart, once the page end has reached the printer.
    std::thread reportAfterPageEnd(std::vector<Bytes> writes, int gapMs = 80) {
        const size_t ends = sent(0xE3);
        return std::thread([this, writes, gapMs, ends] {
            for (int i = 0; i < 5000 && sent(0xE3) == ends; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (const Bytes& w : writes) {
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
                sim->sendUnsolicited(w);
            }
        });
    }
    int printWithReports(int copies, std::vector<Bytes> writes, int gapMs = 80) {
        std::thread t = reportAfterPageEnd(std::move(writes), gapMs);
        const int n = printSmall(copies);
        t.join();
        return n;
    }
    Lists lists() {
        Lists l;
        p->takeCompletedPages(l.pages, l.copies, l.lengths, l.epc);
        return l;
    }
    // Whether the printer answered one of the page's commands the host waits for (the copy count
    // is asked once) only after the host's whole wait for it (answerLate): a machine too busy to
    // run the simulator, and the host rightly gave that exchange up.
    bool pageAnswerLate(const HostCall& call) const {
        return std::any_of(kPageAnswered.begin(), kPageAnswered.end(), [&](uint8_t c) { return answerLate(c, call); });
    }
};

// Two pages of one job on each model: the frames in order, print start once, the EPC only on
// the RFID models, the copy count, the pages the printer rebuilt, and one list entry per copy
// reported with its own EPC.
TEST_F(K52Job, PagesOfAJobOnEachModel) {
    const struct {
        const char* model;
        bool epcFrame;
    } models[] = {{"K52U", true}, {"W615U", true}, {"K52", false}, {"W615", false}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        begin(m.model, [](qvsim::SimProfile& s) { s.copyIntervalMs = 40; });
        const Bytes page = distinctRows(450, 200);
        ASSERT_TRUE(p->startJob(0, 2));
        EXPECT_EQ(print(page, 450, 200, 7, 3, kEpcAText), 3);
        EXPECT_EQ(p->jobState(), 3);
        EXPECT_EQ(print(page, 450, 200, 8, 2, kEpcAText), 2);
        const std::vector<uint8_t> pageHead = m.epcFrame ? std::vector<uint8_t>{0x03, 0x70, 0x13, 0x15}
                                                         : std::vector<uint8_t>{0x03, 0x13, 0x15};
        std::vector<uint8_t> expected = {0xC1, 0x01};
        for (int i = 0; i < 2; ++i) {
            if (i) expected.push_back(0xC1);
            expected.insert(expected.end(), pageHead.begin(), pageHead.end());
            expected.push_back(0xE3);
        }
        EXPECT_EQ(commandsBesideRows(), expected);
        // A pause question, if the printer's word was late, asks about a mark's last row.
        for (const Bytes& q : pauseQuestions())
            EXPECT_TRUE(q == (Bytes{0x00, 0xC7, 0x01}) || q == (Bytes{0x01, 0x8F, 0x01}));
        EXPECT_EQ(sim->frames(0x15).front().data, (Bytes{0x00, 0x03}));
        EXPECT_EQ(sim->frames(0x13).front().data, (Bytes{0x01, 0xC2, 0x00, 0xC8}));
        if (m.epcFrame) {
            EXPECT_EQ(sim->frames(0x70).front().data, kEpcA);
        }
        const auto pages = sim->pages();
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_TRUE(pages[0].data == page);
        EXPECT_EQ(pages[0].copies, 3);
        EXPECT_EQ(pages[1].copies, 2);
        EXPECT_EQ(pages[0].epc, m.epcFrame ? kEpcAText : "");
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
        const Lists l = lists();
        EXPECT_EQ(l.pages, (std::vector<int>{7, 7, 7, 8, 8}));
        EXPECT_EQ(l.copies, (std::vector<int>{1, 2, 3, 1, 2}));
        EXPECT_EQ(l.lengths, std::vector<double>(5, 450 / 12.0));
        EXPECT_EQ(l.epc, std::vector<std::string>(5, m.epcFrame ? kEpcAText : ""));
        resetRecord();
        EXPECT_TRUE(p->endJob());
        EXPECT_EQ(sim->frames().back().command, 0xF3);
        EXPECT_EQ(p->jobState(), 0);
    }
}

// Rows go out without waiting except at each 200-row mark; a printer that answers the mark only
// when asked is asked about the last row sent.
TEST_F(K52Job, RowsWaitAtTheMarksOnly) {
    begin("K52", [](qvsim::SimProfile& s) {
        s.pauseOnlyWhenAsked = true;
        s.copyIntervalMs = 20;
    });
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(print(distinctRows(450, 64), 450, 64, 1, 1), 1);
    EXPECT_EQ(pauseQuestions(), (std::vector<Bytes>{{0x00, 0xC7, 0x01}, {0x01, 0x8F, 0x01}}));  // rows 199 and 399
    EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
}

// An error word at a mark ends the page: print end first, then the printer's status recorded.
TEST_F(K52Job, ErrorWordAtAMark) {
    startQuiet("K52");
    ASSERT_TRUE(p->startJob(0, 1));
    inject("error:85:1:3");
    EXPECT_EQ(print(distinctRows(250, 64), 250, 64, 1, 1), 0);
    expectRecord(false, 3, "Low voltage");
    const auto frames = sim->frames();
    EXPECT_LT(indexOf(frames, 0x85), indexOf(frames, 0xF3));
    EXPECT_EQ(sent(0xE3), 0u);
}

// Each step that fails ends the page with 0 and its record; the steps before the rows put the
// job back at state 0, so the next page starts the print again.
TEST_F(K52Job, StepFailures) {
    const struct {
        const char* what;
        const char* fault;  // null: none
        int copies;
        std::string epc;
        int code;
        const char* text;
        int lastSent;  // the last command the printer received (-1: nothing went out)
    } cases[] = {
        {"print start refused", "refuse:01", 1, "", 9, "printer busy!", 0x01},
        {"print start told no support with 0", "nosupport:01:1:0", 1, "", 9, "printer busy!", 0x01},
        {"EPC of five digits", nullptr, 1, "12345", 6, "EPC code error!", 0x03},
        {"EPC with a G", nullptr, 1, "12G4", 6, "EPC code error!", 0x03},
        {"EPC refused", "refuse:70", 1, kEpcAText, 20, "rfid refuse!", 0x70},
        {"EPC unanswered", "silence:70", 1, kEpcAText, 20, "rfid timeout!", 0x70},
        {"EPC not supported", "nosupport:70", 1, kEpcAText, 20, "rfid no support!", 0x70},
        {"tag without EPC", "tag-no-epc", 1, "", 29, "RFID tag detected but EPC instruction not sent!", 0x13},
        {"copy count refused", "refuse:15", 1, "", 22, "printer command timeout or refuse!", 0x15},
        {"copy count unanswered", "silence:15", 1, "", 22, "printer command timeout or refuse!", 0x15},
        {"copy count told no support with 0", "nosupport:15:1:0", 1, "", 22, "printer command timeout or refuse!", 0x15},
        {"copies beyond the field", nullptr, 65536, "", -3, "print count out of range!", -1},
        {"negative copies", nullptr, -1, "", -3, "print count out of range!", -1},
    };
    startQuiet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(p->startJob(0, 1));
        sim->clearRecords();
        sim->clearFaults();
        if (c.fault) inject(c.fault);
        EXPECT_EQ(printSmall(c.copies, c.epc), 0);
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(p->jobState(), 0);
        const auto frames = sim->frames();
        if (c.lastSent < 0) {
            EXPECT_TRUE(frames.empty());
        } else {
            ASSERT_FALSE(frames.empty());
            EXPECT_EQ(frames.back().command, c.lastSent);
        }
        EXPECT_EQ(sent(0xE3), 0u);
        resetRecord();
        EXPECT_TRUE(p->endJob());
    }
}

// The image steps: commitJob without a page, a second page before startPage, 24 EPC digits.
TEST_F(K52Job, ImageStepsAndTheEpcFrame) {
    startQuiet();
    ASSERT_TRUE(p->startJob(0, 1));
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    EXPECT_EQ(sim->frames().size(), 0u);

    const Bytes first = distinctRows(8, 32), second(8 * 4, 0xFF);
    resetRecord();
    EXPECT_TRUE(p->startPage());
    EXPECT_TRUE(p->drawImage(copyOf(first), 8, 32));
    EXPECT_FALSE(p->drawImage(copyOf(second), 8, 32));
    expectRecord(false, 22, "startPage first!");
    std::thread t = reportAfterPageEnd({report(1, kEpcA)});
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, kEpcAText), 1);
    t.join();
    ASSERT_EQ(sim->pages().size(), 1u);
    EXPECT_TRUE(sim->pages()[0].data == first);
    // 24 digits: 12 data bytes; the frame as built by the core with the EPC's byte count.
    const auto epcFrames = sim->frames(0x70);
    ASSERT_EQ(epcFrames.size(), 1u);
    EXPECT_EQ(epcFrames[0].raw, qvsim::SimFrame::build(0x70, kEpcA));
}

// The copy reports, written by the test as the printer would: what each list gets and where
// the wait ends.
TEST_F(K52Job, CopyReports) {
    const Bytes noise = {0x00, 0x55, 0x13, 0xAA, 0x7F};
    const Bytes r1 = report(1);
    const struct {
        const char* what;
        int copies;
        std::vector<Bytes> writes;
        int result;
        std::vector<int> counters;
        std::vector<std::string> epc;
        int state;
        int code;  // of the record (0: success)
        // The reports may come in the page end's own read (a host that reads late): an error
        // frame among them refuses the page end then (0, the job still open); the copies reported
        // before it count all the same.
        bool pageEndMayBeRefused = false;
    } cases[] = {
        {"17 17 18 19", 3, {report(17), report(17), report(18), report(19)}, 3, {1, 2, 3}, {}, 3, 0},
        {"a first report 0 is not a copy", 2, {report(0), report(1), report(2)}, 2, {1, 2}, {}, 3, 0},
        {"each report its own EPC", 3, {report(1, kEpcA), report(2), report(3, kEpcB)}, 3, {1, 2, 3},
         {kEpcAText, "", "300000000000000000000001"}, 3, 0},
        {"two reports in one write", 3, {join(report(1), report(2)), report(3)}, 3, {1, 2, 3}, {}, 3, 0},
        {"a report split over two writes", 2, {Bytes(r1.begin(), r1.begin() + 5), Bytes(r1.begin() + 5, r1.end()), report(2)},
         2, {1, 2}, {}, 3, 0},
        {"noise and a reset frame are no copies", 2,
         {noise, qvsim::SimFrame::build(0xC6, {0x01}), join(noise, report(1)), report(2)}, 2, {1, 2}, {}, 3, 0},
        {"an error report ends the wait", 3, {report(1), qvsim::SimFrame::build(0xDB, {0x03})}, 1, {1}, {}, 2, 3, true},
    };
    startQuiet();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int result = 0;
        // A page that failed because the printer answered one of its commands after the host's
        // whole wait (a busy machine) shows nothing of the case: such a run, and only such, is
        // made again with a fresh printer. The last run is judged in any case.
        for (int run = 0; run < 3; ++run) {
            if (run > 0) startQuiet();
            ASSERT_TRUE(p->startJob(0, 1));
            sim->clearRecords();
            HostCall call;
            result = timed(call, [&] { return printWithReports(c.copies, c.writes); });
            if (result != 0 || !pageAnswerLate(call)) break;
        }
        const Lists l = lists();
        EXPECT_EQ(LastError::code(), c.code);
        const bool pageEndRefused = c.pageEndMayBeRefused && result == 0;
        EXPECT_EQ(result, pageEndRefused ? 0 : c.result);
        EXPECT_EQ(p->jobState(), pageEndRefused ? 1 : c.state);
        EXPECT_EQ(l.copies, c.counters);
        EXPECT_EQ(l.pages, std::vector<int>(c.counters.size(), 1));
        // Lists by index: an empty EPC text for a report without one.
        EXPECT_EQ(l.epc, c.epc.empty() ? std::vector<std::string>(c.counters.size()) : c.epc);
        resetRecord();
        EXPECT_TRUE(p->endJob());
    }
}

// A copy reported before the printer's error counts however the host reads it: here the report
// and the error come in the page end's own read, which the error refuses (0, the job still open).
TEST_F(K52Job, CopyReportedBeforeAnErrorInThePageEndsRead) {
    startQuiet();
    qvsim::SimFault f;
    f.kind = qvsim::SimFault::Kind::Replace;
    f.command = 0xE3;
    for (const Bytes& b : {qvsim::SimFrame::build(0xE4, {1}), report(1), qvsim::SimFrame::build(0xDB, {0x03})})
        f.bytes.insert(f.bytes.end(), b.begin(), b.end());
    sim->inject(f);
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printSmall(3), 0);
    EXPECT_EQ(LastError::code(), 3);
    EXPECT_EQ(lists().copies, std::vector<int>{1});
    EXPECT_EQ(p->jobState(), 1);
}

// Without a new copy the wait ends after max(120, rows / 5) idle polls: silence, and a printer
// that keeps repeating its last number, alike. The copies stay awaited with nobody counting: a
// stop then cancels them and ends at once, not after its 7 s wait.
TEST_F(K52Job, WaitEndsWithoutNewCopies) {
    startQuiet("K52");
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(print(Bytes(1000 * 4, 0), 1000, 32, 1, 2), 0);
    expectRecord(false, 22, "no pageNumber!");
    EXPECT_EQ(p->jobState(), 2);
    sim->clearRecords();
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(p->stopPrint());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(platform::Clock::scaled(7000)));
    EXPECT_EQ(sent(0xDA), 1u);
    EXPECT_EQ(sent(0xF3), 1u);
    EXPECT_EQ(p->jobState(), 0);
    ASSERT_TRUE(p->startJob(0, 1));

    std::atomic<bool> done{false};
    std::thread repeater([&] {
        for (int i = 0; i < 5000 && sent(0xE3) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!done) {
            sim->sendUnsolicited(report(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(printSmall(2), 1);
    done = true;
    repeater.join();
    expectRecord(false, 22, "no pageNumber!");
    EXPECT_EQ(lists().copies, (std::vector<int>{1}));
}

// A stop or pause with nothing printing: no cancel, the print end, true.
TEST_F(K52Job, StopAndPauseWhenIdle) {
    startQuiet("K52");
    for (auto call : {&cPrinter::stopPrint, &cPrinter::pausePrint}) {
        sim->clearRecords();
        resetRecord();
        EXPECT_TRUE(((*p).*call)());
        EXPECT_EQ(sent(0xDA), 0u);
        EXPECT_EQ(sent(0xF3), 1u);
        EXPECT_EQ(p->jobState(), 0);
    }
}

// A stop from another thread while copies print: the cancel goes out, the copies the printer
// still finishes are counted and listed, then the print end follows. When the last copy is the
// one under way the drain ends at once; otherwise the stop sends the print end after its 7 s
// while the committing thread still reads, and no report is lost.
TEST_F(K52Job, StopWhileCopiesPrint) {
    const struct {
        const char* what;
        int copies;
    } cases[] = {{"the last copy under way", 2}, {"copies left over", 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        begin("K52U", [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
        ASSERT_TRUE(p->startJob(0, 1));
        std::atomic<int> result{-1};
        std::thread worker([&] { result = printSmall(c.copies, kEpcAText); });
        // Wait for the first report to reach the host.
        for (int i = 0; i < 10000 && p->jobState() != 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto reportsSent = [&] {
            size_t n = 0;
            for (const auto& a : sim->answers()) n += a.size() > 2 && a[2] == 0xE0;
            return n;
        };
        for (int i = 0; i < 10000 && reportsSent() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(p->stopPrint());
        worker.join();
        const auto frames = sim->frames();
        const size_t cancel = indexOf(frames, 0xDA);
        ASSERT_LT(cancel, frames.size());
        EXPECT_LT(cancel, indexOf(frames, 0xF3, cancel));
        const int reported = static_cast<int>(reportsSent());
        EXPECT_GE(reported, 2);  // the copy under way is still reported
        EXPECT_EQ(result.load(), reported);
        std::vector<int> counters(reported);
        for (int i = 0; i < reported; ++i) counters[i] = i + 1;
        const Lists l = lists();
        EXPECT_EQ(l.copies, counters);
        EXPECT_EQ(l.epc, std::vector<std::string>(reported, kEpcAText));
        EXPECT_EQ(p->jobState(), 0);
        // A new job prints again from the print start.
        ASSERT_TRUE(p->startJob(0, 1));
        sim->clearRecords();
        EXPECT_EQ(printSmall(1), 1);
        EXPECT_EQ(sentOnce(0x01).size(), 1u);
    }
}

// The print end refused: endJob is false and the state stays; resetPrinterStuts while a page
// is sent leaves the page's lock alone, so a stop still waits for the page end.
TEST_F(K52Job, EndRefusedAndResetDuringAPage) {
    startQuiet("K52");
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printWithReports(1, {report(1)}), 1);
    inject("error:f3:1:3");
    resetRecord();
    EXPECT_FALSE(p->endJob());
    EXPECT_EQ(p->jobState(), 3);

    resetRecord();
    sim->clearRecords();
    const size_t ends = sent(0xE3);
    std::thread stopper([&] {
        for (int i = 0; i < 10000 && sent(0x85) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p->resetPrinterStuts();
        p->stopPrint();
    });
    std::thread t = reportAfterPageEnd({report(2)});
    EXPECT_EQ(print(distinctRows(600, 64), 600, 64, 2, 1), 1);
    t.join();
    stopper.join();
    const auto frames = sim->frames();
    EXPECT_EQ(sent(0xE3), ends + 1);
    EXPECT_LT(indexOf(frames, 0xE3), indexOf(frames, 0xF3));
}

// Status queries from another thread during the rows and the wait get their own answers, and
// every copy is counted, also a report that arrives inside a query's exchange.
TEST_F(K52Job, QueriesWhileAPagePrints) {
    begin("K52U", [](qvsim::SimProfile& s) {
        s.copyIntervalMs = 60;
        s.power = 66;
    });
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<bool> done{false};
    std::atomic<int> answers{0}, wrong{0};
    std::thread asker([&] {
        while (!done) {
            std::string json;
            if (p->getPrinterHighLevelInfo(&json)) {
                Json::Value v;
                Json::Reader().parse(json, v);
                (v["power"].asInt() == 66 ? answers : wrong)++;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    EXPECT_EQ(print(distinctRows(450, 64), 450, 64, 1, 5), 5);
    // A report that lands in front of a query's answer goes to the wait, not to the query.
    sim->updateProfile([](qvsim::SimProfile& s) { s.reportForm = "none"; });
    qvsim::SimFault stale;
    stale.kind = qvsim::SimFault::Kind::Stale;
    stale.command = 0xDC;
    stale.bytes = report(6);
    std::thread t([&] {
        for (int i = 0; i < 5000 && sent(0xE3) < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sim->inject(stale);
    });
    EXPECT_EQ(printSmall(1), 1);
    t.join();
    done = true;
    asker.join();
    EXPECT_GT(answers.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(lists().copies, (std::vector<int>{1, 2, 3, 4, 5, 1}));
}
