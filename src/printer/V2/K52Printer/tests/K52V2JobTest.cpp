// The second-generation K52 page job against the simulated family: the frames of a page and of a
// job, the EPC frame, the step failures, the rows with their dot field, pause points and resends,
// and the copies the printer counts.
#include "src/printer/V2/K52Printer/tests/K52V2Bench.h"
#include "src/printer/V2/tests/CounterReadCases.h"

namespace {

struct Lists {
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
};

class K52V2Job : public K52V2Bench {
protected:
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
    Lists lists() {
        Lists l;
        p->takeCompletedPages(l.pages, l.copies, l.lengths, l.epc);
        return l;
    }
    // The commands sent, without the rows, the pause questions and the page-counter polls.
    std::vector<uint8_t> controlFrames() const { return commandsBesideRows({0xA3}); }
    void expectNoProblems() const {
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    }
};

}  // namespace

// Two pages of a K52U job: each goes out once with its EPC and copy count, the printer counts
// the copies (the second page's as 4, 5 and 6 on its counter), each copy is one list entry; the
// print start goes with the first page only, the print end with endJob.
TEST_F(K52V2Job, PagesOfAJob) {
    begin("K52U", [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
    const Bytes page = distinctRows(450, 200);
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(print(page, 450, 200, 7, 3, "3000A1B2"), 3);
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(p->jobState(), 3);
    EXPECT_EQ(print(page, 450, 200, 8, 3, "E200112233445566778899AA"), 3);
    EXPECT_EQ(p->jobState(), 3);
    EXPECT_EQ(controlFrames(), (std::vector<uint8_t>{0xC1, 0x01, 0x03, 0x70, 0x13, 0x15, 0xE3,  //
                                                     0xC1, 0x03, 0x70, 0x13, 0x15, 0xE3}));
    EXPECT_EQ(sim->frames(0x15).front().data, (Bytes{0x00, 0x03}));
    EXPECT_EQ(sim->frames(0x13).front().data, (Bytes{0x01, 0xC2, 0x00, 0xC8}));
    EXPECT_EQ(sim->frames(0x70)[0].data, (Bytes{0x30, 0x00, 0xA1, 0xB2}));
    const auto pages = sim->pages();
    ASSERT_EQ(pages.size(), 2u);
    for (const auto& got : pages) {
        EXPECT_TRUE(got.data == page);
        EXPECT_EQ(got.copies, 3);
    }
    EXPECT_EQ(pages[0].epc, "3000A1B2");
    EXPECT_EQ(pages[1].epc, "E200112233445566778899AA");
    expectNoProblems();
    const Lists l = lists();
    EXPECT_EQ(l.pages, (std::vector<int>{7, 7, 7, 8, 8, 8}));
    EXPECT_EQ(l.copies, (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(l.lengths, std::vector<double>(6, 450 / 12.0));
    resetRecord();
    EXPECT_TRUE(p->endJob());
    EXPECT_EQ(sim->frames().back().command, 0xF3);
    EXPECT_EQ(p->jobState(), 0);
}

// The print start goes with the first page of a job only, not after a pause, and again after
// the job's end.
TEST_F(K52V2Job, PrintStartOncePerJob) {
    begin("K52", [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printSmall(1), 1);
    EXPECT_EQ(printSmall(1), 1);
    EXPECT_EQ(sentOnce(0x01).size(), 1u);
    resetRecord();
    EXPECT_TRUE(p->pausePrint());
    EXPECT_EQ(p->jobState(), 6);
    EXPECT_TRUE(p->resumePrint());
    EXPECT_EQ(printSmall(1), 1);
    EXPECT_EQ(sentOnce(0x01).size(), 1u);
    resetRecord();
    EXPECT_TRUE(p->endJob());
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printSmall(1), 1);
    EXPECT_EQ(sentOnce(0x01).size(), 2u);
}

// The EPC frame: only the RFID models with a text send it, as the text's digit pairs; a text that
// is no EPC is refused before the frame (the page start already went out, the job back at 0); the
// printer's refusal and the exchange failures are RFID failures (20), any other answer counts.
TEST_F(K52V2Job, EpcFrame) {
    const std::string tooLong(2 * (cPrinter::kMaxFrameSize - 8) + 4, 'A');
    const struct {
        const char* model;
        std::string epc;
        const char* fault;  // null: none
        Bytes sentData;     // the 0x70 data; empty: no 0x70 frame
        int copies;         // commitJob's result
        int code;
        const char* text;
    } cases[] = {
        {"K52", "3000A1B2", nullptr, {}, 1, 0, "no error!"},
        {"W615", "3000A1B2", nullptr, {}, 1, 0, "no error!"},
        {"K52U", "", nullptr, {}, 1, 0, "no error!"},
        {"K52U", "3000A1B2", nullptr, {0x30, 0x00, 0xA1, 0xB2}, 1, 0, "no error!"},
        {"W615U", "abcd", nullptr, {0xAB, 0xCD}, 1, 0, "no error!"},
        {"K52U", "12345", nullptr, {}, 0, 6, "EPC code error!"},
        {"K52U", "12G4", nullptr, {}, 0, 6, "EPC code error!"},
        {"K52U", tooLong, nullptr, {}, 0, 6, "EPC code error!"},
        {"K52U", "3000", "refuse:70", {0x30, 0x00}, 0, 20, "rfid refuse!"},
        {"K52U", "3000", "silence:70", {0x30, 0x00}, 0, 20, "qvSetDiscannnect timeout!"},
        {"K52U", "3000", "nosupport:70", {0x30, 0x00}, 0, 20, "rfid no support!"},
        {"K52U", "3000", "error:70:1:3", {0x30, 0x00}, 0, 3, "Low voltage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.epc.substr(0, 12) + " " + (c.fault ? c.fault : ""));
        begin(c.model, [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
        if (c.fault) inject(c.fault);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printSmall(1, c.epc), c.copies);
        expectRecord(c.code == 0, c.code, c.text);
        if (c.sentData.empty()) {
            EXPECT_EQ(sent(0x70), 0u);
        } else {
            ASSERT_EQ(sent(0x70), 1u);
            EXPECT_EQ(sim->frames(0x70)[0].data, c.sentData);
        }
        EXPECT_EQ(sentOnce(0x03).size(), 1u);
        if (c.copies == 0) {
            EXPECT_EQ(p->jobState(), 0);
            EXPECT_EQ(sent(0x13), 0u);
        }
    }
}

// An EPC answer with status 1 counts as written, one of another command is no answer; a port
// that fails under the frame is an RFID disconnect.
TEST_F(K52V2Job, EpcAnswers) {
    begin("K52U");
    answerWith(0x70, 1, 0x71, {1});
    EXPECT_TRUE(p->qvWriteEpc("3000"));
    answerWith(0x70, 1, 0x71, {0});
    EXPECT_FALSE(p->qvWriteEpc("3000"));
    expectRecord(false, 20, "rfid refuse!");
    // Only 0x71 marks a refusal: the code of an answer is not looked at otherwise.
    resetRecord();
    answerWith(0x70, 1, 0x72, {0});
    EXPECT_TRUE(p->qvWriteEpc("3000"));
    // Another command's answer (the row word) is none: the EPC goes unanswered.
    answerWith(0x70, 1, 0xD3, {0x00, 0xC7, 0x00});
    EXPECT_FALSE(p->qvWriteEpc("3000"));
    expectRecord(false, 20, "qvSetDiscannnect timeout!");
    resetRecord();
    sim->stop();
    EXPECT_FALSE(p->qvWriteEpc("3000"));
    expectRecord(false, 20, "rfid disconnect!");
    EXPECT_TRUE(consoleHas("error:qvSetDiscannnect->qvPrintSendCommand error!"));
}

// Each step before the rows that fails ends the page with 0 and its record, and puts the job
// back at 0; a copy count that does not fit its field is refused before anything is sent.
TEST_F(K52V2Job, StepFailures) {
    const struct {
        const char* what;
        const char* fault;
        int copies;
        int code;
        const char* text;
        std::vector<uint8_t> control;  // the commands sent, without rows and polls
    } cases[] = {
        {"tag under the head, no EPC", "tag-no-epc", 1, 29, "RFID tag detected but EPC instruction not sent!",
         {0xC1, 0x01, 0x03, 0x13}},
        {"copy count refused", "refuse:15", 2, 22, "printer command timeout or refuse!",
         {0xC1, 0x01, 0x03, 0x13, 0x15}},
        {"copy count too large", nullptr, 65536, -3, "print count out of range!", {}},
        {"copy count negative", nullptr, -1, -3, "print count out of range!", {}},
        {"print start busy", "refuse:01", 1, 9, "printer busy!", {0xC1, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        begin("K52");
        if (c.fault) inject(c.fault);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printSmall(c.copies), 0);
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(controlFrames(), c.control);
        EXPECT_EQ(p->jobState(), 0);
    }
}

// Without a page: 22 "drawImage first!"; with a stop under way: 0 and nothing sent.
TEST_F(K52V2Job, NoPageOrStopUnderWay) {
    begin("K52");
    ASSERT_TRUE(p->startJob(0, 1));
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    EXPECT_EQ(p->jobState(), 0);
    EXPECT_TRUE(p->startPage());
    EXPECT_TRUE(p->drawImage(copyOf(distinctRows(8, 32)), 8, 32));
    p->setJobState(5);
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(true, 0, "no error!");
    EXPECT_TRUE(sim->frames().empty());
    EXPECT_EQ(p->jobState(), 5);
}

// A bitmap row's dot field is its whole set-bit count (5 + 7 + 9 over the three parts of the row
// goes out as 00 00 15); the printer's pause answer is awaited at the 200-row mark and after the
// last run (asked for with 0x86 from a printer that answers only when asked).
TEST_F(K52V2Job, RowsDotCountAndPausePoints) {
    begin("K52", [](qvsim::SimProfile& s) {
        s.pauseOnlyWhenAsked = true;
        s.copyIntervalMs = 400;
    });
    const int width = 60 * 8, rows = 250;
    Bytes page = distinctRows(rows, width);
    uint8_t* row = page.data() + 220 * 60;  // a row of its own
    std::fill(row, row + 60, 0);
    row[0] = 0x1F;         // 5 in bytes 0-23
    row[24] = 0x7F;        // 7 in bytes 24-47
    row[48] = 0xFF;        // 9 in bytes 48 on
    row[59] = 0x80;
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(print(page, rows, width, 1, 1), 1);
    bool found = false;
    for (const auto& f : sim->frames(0x85))
        if (f.data[0] == 0 && f.data[1] == 220) {
            found = true;
            EXPECT_EQ(Bytes(f.data.begin() + 2, f.data.begin() + 5), (Bytes{0x00, 0x00, 0x15}));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(pauseQuestions(), (std::vector<Bytes>{{0x00, 0xC7, 0x01}, {0x00, 0xF9, 0x01}}));  // rows 199 and 249
    ASSERT_EQ(sim->pages().size(), 1u);
    EXPECT_TRUE(sim->pages()[0].data == page);
    expectNoProblems();
}

// A resend request for a row where a record starts goes on with that record at once; one for a
// row where none starts is passed over (the loop goes on with the next record).
TEST_F(K52V2Job, ResendRequests) {
    const int width = 64, rows = 260;
    const Bytes page = distinctRows(rows, width);  // every row differs: one record a row
    {
        SCOPED_TRACE("row where a record starts");
        begin("K52", [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
        inject("resend:190");
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(print(page, rows, width, 1, 1), 1);
        size_t at190 = 0;
        for (const auto& f : sim->frames(0x85))
            if (f.data[0] == 0 && f.data[1] == 190) ++at190;
        EXPECT_EQ(at190, 2u);
        ASSERT_EQ(sim->pages().size(), 1u);
        EXPECT_TRUE(sim->pages()[0].data == page);
        expectNoProblems();
    }
    {
        SCOPED_TRACE("row where no record starts");
        begin("K52", [](qvsim::SimProfile& s) { s.copyIntervalMs = 400; });
        Bytes blankMiddle = page;
        std::fill(blankMiddle.begin() + 180 * 8, blankMiddle.begin() + 200 * 8, 0);  // one blank run 180-199
        inject("resend:190");
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(print(blankMiddle, rows, width, 1, 1), 1);
        EXPECT_EQ(sim->frames(0x84).size(), 1u);  // the blank run is not sent again
        // After the mark the rows go on from row 200.
        const auto frames = sim->frames();
        size_t mark = 0;
        for (size_t i = 0; i < frames.size(); ++i)
            if (frames[i].command == 0x84) mark = i;
        ASSERT_LT(mark + 1, frames.size());
        EXPECT_EQ(frames[mark + 1].command, 0x85);
        EXPECT_EQ(Bytes(frames[mark + 1].data.begin(), frames[mark + 1].data.begin() + 2), (Bytes{0x00, 0xC8}));
    }
}

// A page counter that stops rising: the wait ends after its 30 s with 22 and the job at 0.
TEST_F(K52V2Job, CounterStuck) {
    begin("K52");
    inject("counter-stuck");
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printSmall(2), 0);
    expectRecord(false, 22, "get page number timeout!");
    EXPECT_EQ(p->jobState(), 0);
    EXPECT_TRUE(lists().copies.empty());
}

// Copies that the counter shows two at once (a poll that came late) are each counted once the
// print's first report has anchored the counter (the first page's one copy).
TEST_F(K52V2Job, TwoCopiesBetweenPolls) {
    begin("K52", [](qvsim::SimProfile& s) { s.reportForm = "pair"; });
    ASSERT_TRUE(p->startJob(0, 3));
    EXPECT_EQ(printSmall(1, "", 4), 1);
    EXPECT_EQ(printSmall(4, "", 5), 4);
    EXPECT_EQ(printSmall(2, "", 6), 2);  // the next page goes on from the counter's last value
    expectRecord(true, 0, "no error!");
    const Lists l = lists();
    EXPECT_EQ(l.copies, (std::vector<int>{1, 1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(l.pages, (std::vector<int>{4, 5, 5, 5, 5, 6, 6}));
}

// The print's first report shows two copies at once, after the counter was read at 0 in this
// print: both are counted (the page's copies are all reported, not one short).
TEST_F(K52V2Job, TwoCopiesAtTheFirstReportOfACounterReadAtZero) {
    // A pair every 2 s (through the time scale): the first polls read the counter at 0.
    begin("K52", [](qvsim::SimProfile& s) {
        s.reportForm = "pair";
        s.copyIntervalMs = 1000;
    });
    ASSERT_TRUE(p->startJob(0, 3));
    EXPECT_EQ(printSmall(4, "", 5), 4);
    expectRecord(true, 0, "no error!");
    std::vector<int> shown;  // the counter values the printer answered, once each
    for (const Bytes& a : sim->answers())
        if (a.size() == 11 && a[3] == 4 && (shown.empty() || shown.back() != (a[4] << 8 | a[5])))
            shown.push_back(a[4] << 8 | a[5]);
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 4}));
    const Lists l = lists();
    EXPECT_EQ(l.copies, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(l.pages, (std::vector<int>{5, 5, 5, 5}));
}

// A printer whose page counter does not start again at the print start: it still shows 4 from
// an earlier print, then 5, 6 and 7 for this page's copies. Each new number is one copy (5, 6, 7
// count 1, 2, 3); the number it showed before the page is none of them: the page is done only
// once the printer has shown 7, not at its first report.
TEST_F(K52V2Job, CounterThatDoesNotRestart) {
    begin("K52", [](qvsim::SimProfile& s) { s.keptCounter = 4; });
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printSmall(3, "", 9), 3);
    expectRecord(true, 0, "no error!");
    // The last counter value the printer answered with: the page counter's answers are the only
    // ones of four data bytes here (their code is the printer's choice).
    int shown = -1;
    for (const Bytes& a : sim->answers())
        if (a.size() == 11 && a[3] == 4) shown = a[4] << 8 | a[5];
    EXPECT_EQ(shown, 7);
    const Lists l = lists();
    EXPECT_EQ(l.copies, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(l.pages, (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(p->jobState(), 3);
}

// Both copies printed before the wait's first poll: both are counted at once; the page does not
// wait for a copy the printer has already printed.
TEST_F(K52V2Job, CopiesAllPrintedBeforeTheFirstPoll) {
    for (const auto& c : countercases::kLatePolls) {
        SCOPED_TRACE(c.name());
        begin("K52", [&](qvsim::SimProfile& s) { c.apply(s); });
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printSmall(2, "", 3), 2);
        expectRecord(true, 0, "no error!");
        const Lists l = lists();
        EXPECT_EQ(l.copies, (std::vector<int>{1, 2}));
        EXPECT_EQ(l.pages, (std::vector<int>{3, 3}));
        EXPECT_EQ(p->jobState(), 3);
        EXPECT_TRUE(p->endJob());
    }
}

// The counter read before the page end is the host's own question: a printer silent to it still
// has its page ended and both copies counted; an error frame to it leaves the page unended.
TEST_F(K52V2Job, PrinterThatDoesNotAnswerTheCounterBeforeThePageEnd) {
    for (const auto& c : countercases::kCounterReadFaults) {
        SCOPED_TRACE(c.fault);
        begin("K52");
        ASSERT_TRUE(p->startJob(0, 1));
        inject(c.fault);  // the page's first counter read is the one before its page end
        EXPECT_EQ(printSmall(2, "", 3), c.pageEnded ? 2 : 0);
        expectRecord(c.code == 0, c.code, c.text);
        EXPECT_EQ(sentOnce(0xE3).size(), c.pageEnded ? 1u : 0u);
        EXPECT_EQ(lists().copies.size(), c.pageEnded ? 2u : 0u);
    }
}
