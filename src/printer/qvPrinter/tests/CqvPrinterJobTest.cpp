// Pages printed to the simulated first-generation printer: the pages it rebuilds from the row
// frames, the copies, the progress lists, the stop, and error answers in the middle of a job.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "src/printer/qvPrinter/tests/SimBench.h"
#include "src/printer/tests/SilentBlockEnd.h"

using qvsim::Bytes;

namespace {

// A page that exercises every kind of row record: a blank top, a run of identical rows across
// the 200-row mark, rows that all differ, a blank run across the 400-row mark, a short tail.
Bytes makePage(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    Bytes page(static_cast<size_t>(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = page.data() + static_cast<size_t>(r) * stride;
        const bool blank = r < 10 || (r >= 300 && r < 450);
        if (blank) continue;
        for (int b = 0; b < stride; ++b) {
            if (r < 260)
                row[b] = static_cast<uint8_t>(0xA5 ^ b);  // identical rows
            else
                row[b] = static_cast<uint8_t>(r * 7 + b * 13);
        }
        // Dots beyond the width stay clear, as the page conversion leaves them.
        if (widthDots % 8) row[stride - 1] &= static_cast<uint8_t>(0xFF << (8 - widthDots % 8));
    }
    return page;
}

class FirstGenJob : public SimBench {};

}  // namespace

// Every copy comes out of the printer as the page sent, whether the printer gives its 200-row
// word at once or only when asked, and whatever the page width.
TEST_F(FirstGenJob, CopiesArriveAsTheImageSent) {
    struct Case {
        const char* what;
        bool pauseOnlyWhenAsked;
        int rows, width;
    } const cases[] = {
        {"word at once", false, 480, 192},
        {"word when asked", true, 480, 192},
        {"width not a whole byte", false, 480, 203},
        {"exactly two windows", false, 400, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) { s.pauseOnlyWhenAsked = c.pauseOnlyWhenAsked; });
        const Bytes page = makePage(c.rows, c.width);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, c.rows, c.width, 7, 3), 3);
        expectRecord(true, 0, "no error!");
        expectPages(page, c.rows, c.width, 3);
        // The pause question goes out at each 200-row mark where the printer waits for it (and
        // where its word is slower than the host's two short reads, as on a loaded machine).
        const size_t marks = static_cast<size_t>(c.rows / 200) * 3;
        if (c.pauseOnlyWhenAsked)
            EXPECT_EQ(sent(0x86), marks);
        else
            EXPECT_LE(sent(0x86), marks);
        EXPECT_EQ(sentOnce(0x01).size(), 1u);
        EXPECT_EQ(sentOnce(0x03).size(), 3u);
        EXPECT_EQ(sentOnce(0xE3).size(), 3u);
        EXPECT_EQ(sent(0xF3), 0u);  // the print end belongs to endJob

        std::vector<int> pages, copies;
        takeLists(pages, copies);
        EXPECT_EQ(pages, (std::vector<int>{7, 7, 7}));
        EXPECT_EQ(copies, (std::vector<int>{1, 2, 3}));

        // A second page of the job: no second print start.
        EXPECT_EQ(printPage(page, c.rows, c.width, 8, 1), 1);
        EXPECT_EQ(sentOnce(0x01).size(), 1u);
        resetRecord();
        EXPECT_TRUE(p->endJob());
        EXPECT_EQ(sentOnce(0xF3).size(), 1u);
        EXPECT_EQ(sim->frames().back().command, 0xF3);
    }
}

// A page command answered later than the host waits is sent again: the page comes out once,
// and the printer takes the repeat right behind the same command as the host asking again.
TEST_F(FirstGenJob, PageCommandAskedAgainAfterALateAnswer) {
    const Bytes page = makePage(40, 64);
    for (const char* fault : {"late:03:1:3000", "late:e3:1:3000"}) {
        SCOPED_TRACE(fault);
        start();
        ASSERT_TRUE(p->startJob(0, 1));
        sim->inject(*qvsim::SimFault::parse(fault));
        EXPECT_EQ(printPage(page, 40, 64, 1, 1), 1);
        expectRecord(true, 0, "no error!");
        expectPages(page, 40, 64, 1);
        const uint8_t command = fault[5] == '0' ? 0x03 : 0xE3;
        EXPECT_GE(sent(command), 2u);
        EXPECT_EQ(sentOnce(command).size(), 1u);
    }
}

TEST_F(FirstGenJob, OutOfOrderCallsSendNothing) {
    start();
    const Bytes page = makePage(20, 64);
    // No job started.
    EXPECT_EQ(printPage(page, 20, 64, 1, 1), 0);
    expectRecord(false, 22, "first startJob!");
    // No image.
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    // A second image without a page start is refused (and freed).
    ASSERT_TRUE(p->drawImage(mallocCopy(page), 20, 64));
    EXPECT_FALSE(p->drawImage(mallocCopy(page), 20, 64));
    expectRecord(false, 22, "startPage first!");
    EXPECT_TRUE(sim->frames().empty());
    // Printing is clear after the refusals: a stop ends the job at its first poll.
    resetRecord();
    EXPECT_TRUE(p->stopPrint());
    EXPECT_EQ(sent(0xF3), 1u);
    // Without a started job there is nothing to stop.
    EXPECT_FALSE(p->stopPrint());
}

// A stop asked while copies are being sent lets the copy in progress finish, then ends the job.
TEST_F(FirstGenJob, StopDuringAJob) {
    start();
    const Bytes page = makePage(480, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page), 480, 192));
    resetRecord();
    int printed = -1;
    std::thread worker([&] { printed = p->commitJob(3, 50, ""); });
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    const bool stopped = p->stopPrint();
    worker.join();
    EXPECT_TRUE(stopped);
    EXPECT_GE(printed, 1);
    EXPECT_LT(printed, 50);
    EXPECT_TRUE(consoleHas("cancle print"));
    expectRecord(true, 0, "no error!");
    // Every counted copy reached the printer whole, and the print was ended after the last one.
    expectPages(page, 480, 192, static_cast<size_t>(printed));
    EXPECT_EQ(sim->frames().back().command, 0xF3);
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
    p->takeCompletedPages(pages, copies, lengths, epc);
    EXPECT_EQ(copies.size(), static_cast<size_t>(printed));
    // The job is over: the next page is refused until a new job starts.
    EXPECT_EQ(printPage(page, 480, 192, 4, 1), 0);
    expectRecord(false, 22, "first startJob!");
}

// A stop on a request thread sizes its wait by the height of the page the job holds while the
// worker keeps drawing pages of other heights: the height is shared between the two threads
// (the thread-sanitizer tree checks that they share it safely). Each stop ends the job, each
// round starts it again.
TEST_F(FirstGenJob, StopsWhileTheWorkerDrawsPagesOfOtherHeights) {
    start();
    std::atomic<bool> drawing{true};
    std::atomic<int> drawn{0};
    std::thread worker([&] {
        for (int i = 0; drawing; ++i) {
            const int rows = 100 + (i % 5) * 60;
            p->startPage();
            if (p->drawImage(mallocCopy(makePage(rows, 64)), rows, 64)) ++drawn;
        }
    });
    int stopped = 0;
    for (int round = 0; round < 10; ++round) {
        ASSERT_TRUE(p->startJob(0, 1));
        stopped += p->stopPrint();
    }
    drawing = false;
    worker.join();
    EXPECT_EQ(stopped, 10);
    EXPECT_GT(drawn.load(), 0);
}

// A close from another thread while a page is being sent (a client's "closePrinter" during a
// job) must not pull the port away under the sender: the job ends as a port failure, and the
// port really closes once the sender lets go of it.
TEST_F(FirstGenJob, CloseDuringAJobEndsItWithoutTouchingAClosedPort) {
    start();
    const Bytes page = makePage(480, 192);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page), 480, 192));
    resetRecord();
    int printed = -1;
    PrintError seen{};
    std::thread worker([&] {
        printed = p->commitJob(3, 50, "");
        seen = LastError::current();
    });
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    EXPECT_TRUE(p->closePrinterConnect());
    worker.join();
    EXPECT_GE(printed, 1);
    EXPECT_LT(printed, 50);
    EXPECT_NE(seen.code, 0);  // the job saw the port go
    EXPECT_FALSE(p->isPortOpen());
    // The printer can be connected again afterwards.
    resetRecord();
    EXPECT_TRUE(p->connectPrinter("", kCom));
}

// The printer's error answer during a job becomes the SDK code and text of its status.
TEST_F(FirstGenJob, ErrorAnswersDuringAJob) {
    struct Case {
        const char* what;
        uint8_t command;  // the request whose answer is replaced by the error frame
        uint8_t status;
        int copiesDone;
        int code;
        const char* text;
        // The last row of the 200-row mark whose word is the error (the first answered frame of
        // the command: on this page the bitmap run ending at row 200, the blank run ending at
        // row 400); -1: the error is no mark's word.
        int markRow;
        const char* before = nullptr;  // a fault of the printer's ahead of the error
    } const cases[] = {
        {"page start: no paper", 0x03, 2, 0, 2, "No paper", -1},
        {"page size: cover open", 0x13, 1, 0, 1, "Box open", -1},
        {"200-row mark: low voltage", 0x85, 3, 0, 3, "Low voltage", 199},
        {"200-row mark of a blank run: head too hot", 0x84, 7, 0, 7, "High temprature", 399},
        // The word at the first mark comes after the host's reads (a pause question finds it),
        // the error at the next one in time: that mark ends the print.
        {"late go-on at row 200, then head too hot", 0x84, 7, 0, 7, "High temprature", 399, "late:85:1:400"},
        {"page end: printer time-out", 0xE3, 9, 0, 16, "time out", -1},
        {"print start: paper jam", 0x01, 8, 0, 8, "Page out error", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        const Bytes page = makePage(480, 192);
        ASSERT_TRUE(p->startJob(0, 1));
        if (c.before) sim->inject(*qvsim::SimFault::parse(c.before));
        qvsim::SimFault fault;
        fault.kind = qvsim::SimFault::Kind::Error;
        fault.command = c.command;
        fault.status = c.status;
        sim->inject(fault);
        EXPECT_EQ(printPage(page, 480, 192, 1, 2), c.copiesDone);
        expectRecord(false, c.code, c.text);
        // An error word at a 200-row mark ends the print at once: the print end follows the mark's
        // frame. Only one that comes too late for the host's two reads (the printer's record says
        // whether it did) is found by the pause question at that mark instead, which cannot end
        // it. A question at an earlier mark (a late "go on") says nothing about the error's mark,
        // but may leave a "go on" behind that the mark's reads take: the rows go on and the page
        // end meets the error. No question comes after the error's mark.
        std::string rows;
        bool askedAtTheMark = false;
        const auto questions = pauseQuestions();
        for (const auto& q : questions) {
            ASSERT_EQ(q.size(), 3u);
            const int row = q[0] << 8 | q[1];
            rows += " " + std::to_string(row);
            if (c.markRow >= 0) {
                EXPECT_LE(row, c.markRow) << "a pause question after the error's mark";
            }
            askedAtTheMark = askedAtTheMark || row == c.markRow;
        }
        if (c.markRow < 0) {
            EXPECT_EQ(sent(0xF3), 0u);
            // The failed command was not tried again (asked again only while its answer was late).
            EXPECT_EQ(sentOnce(c.command).size(), 1u);
        } else {
            const auto frames = sim->frames();
            const size_t countAt = c.command == 0x84 ? 2 : 5;  // the row count's byte in the frame
            const auto mark = std::find_if(frames.begin(), frames.end(), [&](const qvsim::SimFrame& f) {
                return f.command == c.command && f.data.size() > countAt &&
                       (f.data[0] << 8 | f.data[1]) + f.data[countAt] == c.markRow + 1;
            });
            ASSERT_NE(mark, frames.end());
            const bool endedAtTheMark = mark + 1 != frames.end() && mark[1].command == 0xF3;
            EXPECT_EQ(sent(0xF3), endedAtTheMark ? 1u : 0u) << "pause questions at rows:" << rows;
            if (mark->answeredInTime()) {
                EXPECT_TRUE(endedAtTheMark) << "the error word came in time; pause questions at rows:" << rows;
            } else if (!askedAtTheMark && !endedAtTheMark) {
                EXPECT_FALSE(questions.empty()) << "the mark took a \"go on\" no one left behind";
                EXPECT_EQ(sent(0xE3), 1u);
            }
            // The mark's frame was not sent again.
            EXPECT_EQ(std::count_if(frames.begin(), frames.end(), [&](const qvsim::SimFrame& f) {
                          return f.command == c.command && f.data == mark->data;
                      }),
                      1);
        }
    }
}

// A "go on" to an earlier window that the printer gave late can come in front of the error word
// at the next window's end, in one read: the error word decides and ends the print.
TEST_F(FirstGenJob, AnErrorWordBehindALateGoOnEndsThePrint) {
    start();
    // The go-on to row 199 (D3 00 C7 01), then the error "head too hot" (DB 07).
    sim->inject(*qvsim::SimFault::parse("answer:84:1:5555D30300C70116AAAA5555DB0107DDAAAA"));
    resetRecord();
    EXPECT_FALSE(p->qvSetBlankRow(300, 100));
    expectRecord(false, 7, "High temprature");
    EXPECT_TRUE(consoleHas("printer return operation error:7"));
    const auto frames = sim->frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].command, 0x84);
    EXPECT_EQ(frames[1].command, 0xF3);
}

// Refusals and silence: a refused print start is a busy printer; a page start refused twice is
// retried; a page end never answered runs out of tries.
TEST_F(FirstGenJob, RefusedAndUnansweredCommands) {
    start();
    const Bytes page = makePage(40, 64);
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("refuse:01:1"));
    EXPECT_EQ(printPage(page, 40, 64, 1, 1), 0);
    expectRecord(false, 9, "printer busy!");
    EXPECT_EQ(sent(0x01), 1u);

    start();
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("refuse:03:2"));
    EXPECT_EQ(printPage(page, 40, 64, 1, 1), 1);
    EXPECT_GE(sent(0x03), 3u);  // more when an answer is slower than the port time-out

    start();
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("silence:e3:99"));
    EXPECT_EQ(printPage(page, 40, 64, 1, 2), 0);
    expectRecord(false, 22, "qvSetPageTerminal timeout!");
    EXPECT_EQ(sent(0xE3), 10u);
}

// The print end stops at an error answer and keeps its record instead of spending its tries.
TEST_F(FirstGenJob, PrintEndTakesAnErrorAnswerAsFinal) {
    start();
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("error:f3:1:2"));
    resetRecord();
    EXPECT_FALSE(p->endJob());
    expectRecord(false, 2, "No paper");
    EXPECT_EQ(sent(0xF3), 1u);
    // The job stays started: a later end goes through.
    resetRecord();
    EXPECT_TRUE(p->endJob());
    EXPECT_EQ(sent(0xF3), 2u);
    // With an error pending the print end sends nothing and keeps the pending record.
    LastError::set(false, 5, "Handle stop");
    EXPECT_FALSE(p->qvSetPrintTerminal());
    expectRecord(false, 5, "Handle stop");
    EXPECT_EQ(sent(0xF3), 2u);
}

// Frames of the row commands, byte for byte: the sizes of the fields and the 200-row mark.
TEST_F(FirstGenJob, RowFramesOnTheWire) {
    start();
    Bytes row(48, 0);
    row[0] = 0xFF;
    resetRecord();
    ASSERT_TRUE(p->qvSetDataTransferMode(10, 0x000500, 1, row.data(), 48));
    ASSERT_TRUE(p->qvSetBlankRow(11, 189));  // rows 11..199: ends the first window
    const auto frames = sim->frames();
    Bytes bitmapData = {0x00, 0x0A, 0x00, 0x05, 0x00, 0x01};
    bitmapData.insert(bitmapData.end(), row.begin(), row.end());
    EXPECT_EQ(frames[0].command, 0x85);
    EXPECT_EQ(frames[0].data, bitmapData);
    EXPECT_EQ(frames[1].raw, (Bytes{0x55, 0x55, 0x84, 0x03, 0x00, 0x0B, 0xBD, 0x84 ^ 0x03 ^ 0x0B ^ 0xBD, 0xAA, 0xAA}));
    // Argument checks send nothing.
    EXPECT_FALSE(p->qvSetBlankRow(0, 256));
    EXPECT_TRUE(consoleHas("Blank times is outof scope(1~255)!"));
    EXPECT_FALSE(p->qvSetDataTransferMode(0, 0, 0, row.data(), 48));
    EXPECT_TRUE(consoleHas("send times must be > 1"));
    EXPECT_FALSE(p->qvSetDataTransferMode(-1, 0, 1, row.data(), 48));
    EXPECT_FALSE(p->qvSetPageHigh(65536));
    expectRecord(false, 24, "page height out of range!");
    EXPECT_EQ(sent(0x84) + sent(0x85), 2u);
}

// The widest row a frame carries goes out: 1010 row bytes after the row's six head bytes fill a
// 1024-byte frame (two length bytes). One byte more is refused before anything is sent, as a
// row (the console line of a row command) and as a page (the record a frame too long gives).
TEST_F(FirstGenJob, WidestRowAFrameCarries) {
    start();
    resetRecord();
    Bytes row(1010, 0x81);
    ASSERT_TRUE(p->qvSetDataTransferMode(0, 0x000100, 1, row.data(), 1010));
    ASSERT_EQ(sent(0x85), 1u);
    EXPECT_EQ(sim->frames(0x85)[0].raw.size(), 1024u);
    row.push_back(0x81);
    EXPECT_FALSE(p->qvSetDataTransferMode(0, 0x000100, 1, row.data(), 1011));
    EXPECT_TRUE(consoleHas("row length out of range!"));
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(sent(0x85), 1u);

    sim->clearRecords();
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(Bytes(1011 * 2, 0xFF), 2, 1011 * 8, 1, 1), 0);
    expectRecord(false, -1, "frame too long!");
    EXPECT_TRUE(sim->frames().empty());
}

// Queries from another thread while copies are sent: the exchange lock keeps each query's frame
// and answer apart from the row frames and their 200-row words, so every query reads its own
// answer and every copy still arrives whole. The printer gives its word at a mark only when
// asked, so the host's reads at each mark leave a wide gap that a query must not fill.
TEST_F(FirstGenJob, QueriesFromAnotherThreadDuringAPage) {
    start([](qvsim::SimProfile& s) {
        s.density = 4;
        s.pauseOnlyWhenAsked = true;
    });
    int typeBefore = 0;
    ASSERT_TRUE(p->getPrinterType(&typeBefore));
    const int rows = 600, width = 384;
    const Bytes page = makePage(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    std::atomic<bool> printing{true};
    int asked = 0, wrong = 0;
    std::thread queries([&] {
        while (printing) {
            int density = 0, type = 0;
            if (!p->getPrintDensity(&density) || density != 4) ++wrong;
            p->getPrinterType(&type);
            if (type != typeBefore) ++wrong;
            ++asked;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int copies = printPage(page, rows, width, 1, 3);
    printing = false;
    queries.join();
    EXPECT_EQ(copies, 3);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(wrong, 0);
    expectPages(page, rows, width, 3);
}

// A query asked the moment a window's last row reaches the printer waits until the printer's
// word on that window has been asked and read: nothing comes between a row frame that ends a
// window and the pause question that follows it.
TEST_F(FirstGenJob, AQueryWaitsForTheWindowsWord) {
    start([](qvsim::SimProfile& s) { s.pauseOnlyWhenAsked = true; });
    const int rows = 400, width = 64;
    const Bytes page = makePage(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    auto endsWindow = [](const qvsim::SimFrame& f) {
        if ((f.command != 0x84 && f.command != 0x85) || f.data.size() < 3) return false;
        const int row = f.data[0] << 8 | f.data[1];
        const int count = f.command == 0x84 ? f.data[2] : (f.data.size() >= 6 ? f.data[5] : 0);
        return row + count == 200;
    };
    std::thread query([&] {
        for (int i = 0; i < 5000; ++i) {
            const auto frames = sim->frames();
            if (!frames.empty() && endsWindow(frames.back())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int density = 0;
        EXPECT_TRUE(p->getPrintDensity(&density));
    });
    EXPECT_EQ(printPage(page, rows, width, 1, 1), 1);
    query.join();
    const auto frames = sim->frames();
    size_t mark = 0;
    while (mark < frames.size() && !endsWindow(frames[mark])) ++mark;
    ASSERT_LT(mark + 1, frames.size());
    EXPECT_EQ(frames[mark + 1].command, 0x86);
    expectPages(page, rows, width, 1);
}

// A printer that falls silent at a 200-row mark: while the sender waits for its word and asks
// its pause question, a status query from another thread is answered at once, and a stop ends
// the job with the print end within about a second.
TEST_F(FirstGenJob, StatusAndStopWhileThePrinterIsSilentAtAMark) {
    start();
    const int rows = 400, width = 384;
    const Bytes page = differentRowsPage(rows, width);
    ASSERT_TRUE(p->startJob(0, 1));
    expectStopAtSilentBlockEnd(*sim, *p, page, rows, width);
}
