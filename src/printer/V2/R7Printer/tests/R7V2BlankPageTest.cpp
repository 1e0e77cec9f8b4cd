// A page without any dot: the small blank page the printer prints, and its copies counted from
// the reports the printer sends unasked, however they arrive.
#include <atomic>

#include "src/printer/V2/R7Printer/tests/R7V2Bench.h"

using qvsim::Bytes;

namespace {

class R7V2Blank : public R7V2Bench {
protected:
    int printBlank(int number, int copies) { return printPage(Bytes(40 * 8, 0), 40, 64, number, copies); }
};

}  // namespace

// Each complete report counts one copy once: one a write, two in one write, one cut in two,
// noise before each. None of the page's rows goes out; the printer gets its fixed blank page.
TEST_F(R7V2Blank, CopiesCountedFromTheReports) {
    for (const char* form : {"single", "pair", "split", "noise"}) {
        SCOPED_TRACE(form);
        startR7([&](qvsim::SimProfile& s) { s.reportForm = form; });
        ASSERT_TRUE(p->startJob(2, 3));
        // The frames looked at below exist only for a page that went out.
        ASSERT_EQ(printBlank(5, 3), 3);
        expectRecord(true, 0, "no error!");
        const Done d = completed();
        EXPECT_EQ(d.copies, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(d.pages, (std::vector<int>{5, 5, 5}));
        EXPECT_EQ(d.lengths, (std::vector<double>{0.0, 0.0, 0.0}));
        EXPECT_EQ(p->pictureCount(), 3);
        EXPECT_EQ(sim->frames(0x1E).front().data, (Bytes{0x00, 0x1E}));
        EXPECT_EQ(sim->frames(0x13).front().data, (Bytes{0x00, 0x3C, 0x00, 0x1E}));
        EXPECT_EQ(sim->frames(0x15).front().data, (Bytes{0x00, 0x03}));
        ASSERT_EQ(sent(0x84), 1u);
        EXPECT_EQ(sim->frames(0x84).front().data, (Bytes{0x00, 0x00, 0x3C}));
        EXPECT_EQ(sent(0x85), 0u);
        // The job's counts, as for any first page.
        ASSERT_EQ(sent(0x05), 1u);
        EXPECT_EQ(sim->frames(0x05).front().data, (Bytes{0x00, 0x02, 0x00, 0x05}));
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    }
}

// Status queries from another thread while the copies are awaited: a report such a query reads
// is kept for the wait, not lost and not taken as the query's answer.
TEST_F(R7V2Blank, ReportsReadByAnotherExchangeStillCount) {
    startR7([](qvsim::SimProfile& s) {
        s.reportForm = "pair";
        s.paperStatus = 1;
    });
    ASSERT_TRUE(p->startJob(0, 6));
    std::atomic<bool> done{false};
    std::atomic<int> answers{0}, wrong{0};
    std::thread queries([&] {
        while (!done) {
            std::string report;
            if (p->getPrinterHighLevelInfo(&report))
                (report.find("\"paperStatus\" : 1") != std::string::npos ? answers : wrong)++;
        }
    });
    const int result = printBlank(2, 6);
    done = true;
    queries.join();
    EXPECT_EQ(result, 6);
    EXPECT_EQ(completed().copies, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_GT(answers.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

// After a blank page the page counter shows the last copy it reported: the next page does not
// count it again.
TEST_F(R7V2Blank, NextPageGoesOnFromTheReportedNumber) {
    startR7();
    ASSERT_TRUE(p->startJob(0, 4));
    EXPECT_EQ(printBlank(1, 2), 2);
    completed();
    EXPECT_EQ(printPage(makeR7Page(16, 32, 3, 9), 16, 32, 2, 2), 2);
    EXPECT_EQ(completed().copies, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->pictureCount(), 4);
}

// Reports that never come, noise without end, an error report, a lost handshake.
TEST_F(R7V2Blank, WaitEndsAndErrors) {
    // No report: the wait gives up after its polls.
    startR7([](qvsim::SimProfile& s) { s.reportForm = "none"; });
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printBlank(1, 2), -1);
    expectRecord(false, 22, "no pageNumber!");
    EXPECT_TRUE(completed().copies.empty());

    // Noise on every poll does not restart the wait.
    startR7([](qvsim::SimProfile& s) { s.reportForm = "none"; });
    ASSERT_TRUE(p->startJob(0, 2));
    std::atomic<bool> done{false};
    std::thread noise([&] {
        // From the page end on: the page's own exchanges are not what this is about.
        waitForFrame(0xE3);
        while (!done) {
            sim->sendUnsolicited({0x55, 0x13, 0xAA, 0x00, 0x55, 0x55, 0xE0});
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    const int result = printBlank(1, 2);
    done = true;
    noise.join();
    EXPECT_EQ(result, -1);
    expectRecord(false, 22, "no pageNumber!");

    // An error report after the first copy: its status, and the copy counted so far. A host that
    // reads late finds the report and the error in the page end's own read; an error frame among
    // a command's answer frames refuses the command, so the page end fails then (-1), with the
    // same status and the copy counted all the same. The second run puts both in that read.
    for (bool inThePageEndsRead : {false, true}) {
        SCOPED_TRACE(inThePageEndsRead ? "in the page end's read" : "as they come");
        startR7([&](qvsim::SimProfile& s) { s.reportForm = inThePageEndsRead ? "none" : "error"; });
        if (inThePageEndsRead) {
            qvsim::SimFault f;
            f.kind = qvsim::SimFault::Kind::Replace;
            f.command = 0xE3;
            for (const Bytes& b : {qvsim::SimFrame::build(0xE4, {1}), qvsim::SimFrame::build(0xE0, {0, 1}),
                                   qvsim::SimFrame::build(0xDB, {3})})
                f.bytes.insert(f.bytes.end(), b.begin(), b.end());
            sim->inject(f);
        }
        ASSERT_TRUE(p->startJob(0, 3));
        const int copies = printBlank(1, 3);
        expectRecord(false, 3, "Low voltage");
        EXPECT_EQ(completed().copies, (std::vector<int>{1}));
        if (inThePageEndsRead) {
            EXPECT_EQ(copies, -1);
        } else if (copies != -1) {
            EXPECT_EQ(copies, 1);
        }
    }

    // No handshake: nothing of the page goes out.
    startR7();
    ASSERT_TRUE(p->startJob(0, 1));
    inject("silence:C1:5");
    EXPECT_EQ(printBlank(1, 1), -1);
    expectRecord(false, 23, "printer connect error!");
    EXPECT_EQ(sent(0x03), 0u);
}
