// Pages through the R7 class to the simulated R7: the blank top cut and counted, the blank bottom
// dropped, sparse rows as dot positions, the fixed blank page, the job total, the page lengths,
// the stop; each copy rebuilt by the simulator and compared with the page sent.
#include <chrono>
#include <thread>

#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/r7Printer/tests/R7Bench.h"

namespace {

// Dense rows (bitmap rows) and sparse ones (dot positions) with a blank run in between, in rows
// [top, rows - bottom); the first and last of them carry dots.
R7Page shapedPage(int rows, int width, int top, int bottom) {
    R7Page page(rows, width);
    for (int y = top; y < rows - bottom; ++y) {
        const int k = y - top;
        if (k >= 200 && k < 220) continue;  // a blank run inside the label
        if ((k / 9) % 2 == 0) {
            for (int x = (k % 3); x < width; x += 3) page.set(x, y);  // a third of the dots
        } else {
            page.set(0, y);
            page.set((k * 37) % width, y);
            page.set(width - 1, y);
        }
    }
    return page;
}

// The first row command of each page: it counts rows from the page's first printed row.
std::vector<int> firstRowIndexes(qvsim::SettledSim& sim) {
    std::vector<int> out;
    bool wantRow = false;
    for (const auto& f : sim.frames()) {
        if (f.command == 0x13) wantRow = true;
        if (wantRow && (f.command == 0x83 || f.command == 0x84 || f.command == 0x85)) {
            out.push_back(f.data[0] << 8 | f.data[1]);
            wantRow = false;
        }
    }
    return out;
}

// Another R7 object: the family's flags are shared by every R7.
class R7Flags : public Cr7Printer {
public:
    void setPrinting(bool on) { flags().printing.exchange(on); }
};

}  // namespace

// 600 rows, 100 blank on top and 50 at the bottom: 1E(100), 13(450), rows counted from 0, length
// 37.5 per copy; each copy is the page without its trailing blank rows. A later commitJob of the
// same stored page prints it whole again.
TEST_F(R7Bench, BlankTopCutAndBottomDropped) {
    startR7();
    const R7Page page = shapedPage(600, 384, 100, 50);
    ASSERT_TRUE(p->startJob(0, 3));
    EXPECT_EQ(printPage(page.bytes, 600, 384, 1, 2), 2);
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(p->commitJob(1, 1, ""), 1);
    ASSERT_TRUE(sim->waitForPages(3, 4000));
    for (const auto& got : sim->pages()) EXPECT_TRUE(samePicture(got, page, 550));
    EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    for (const auto& f : sim->frames(0x1E)) EXPECT_EQ(f.data, (Bytes{0x00, 0x64}));
    for (const auto& f : sim->frames(0x13)) EXPECT_EQ(f.data, (Bytes{0x01, 0xC2}));
    EXPECT_EQ(sent(0x1E), 3u);
    EXPECT_EQ(firstRowIndexes(*sim), (std::vector<int>{0, 0, 0}));
    EXPECT_GT(sent(0x83), 0u);
    EXPECT_GT(sent(0x85), 0u);
    EXPECT_EQ(sent(0x05), 1u);  // the total goes once, with the job's first page
    EXPECT_EQ(lengths(), (std::vector<double>{37.5, 37.5, 37.5}));
}

// A page without a dot: per copy page start, 1E(30), 13(60), 84(0, 60), page end; length 3.0.
TEST_F(R7Bench, EmptyPageGoesAsTheFixedBlankPage) {
    startR7();
    const R7Page page(80, 200);
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printPage(page.bytes, 80, 200, 4, 2), 2);
    expectRecord(true, 0, "no error!");
    ASSERT_TRUE(sim->waitForPages(2, 4000));
    std::vector<std::pair<uint8_t, Bytes>> got;
    for (const auto& f : framesOnce())
        if (f.command != 0xC1 && f.command != 0x01 && f.command != 0x05) got.push_back({f.command, f.data});
    const std::vector<std::pair<uint8_t, Bytes>> copy = {
        {0x03, {0x01}}, {0x1E, {0x00, 0x1E}}, {0x13, {0x00, 0x3C}}, {0x84, {0x00, 0x00, 0x3C}}, {0xE3, {0x01}}};
    std::vector<std::pair<uint8_t, Bytes>> want = copy;
    want.insert(want.end(), copy.begin(), copy.end());
    EXPECT_EQ(got, want);
    for (const auto& pg : sim->pages()) EXPECT_TRUE(samePicture(pg, R7Page(90, 8), 90));
    EXPECT_EQ(lengths(), (std::vector<double>{3.0, 3.0}));
    EXPECT_TRUE(consoleHas("printEmpty"));
}

// One-row pages: a row of 41 dots or fewer goes as its dot positions, 42 or more as a bitmap.
TEST_F(R7Bench, SparseRowsGoAsDotPositions) {
    startR7();
    ASSERT_TRUE(p->startJob(0, 1));
    struct Case {
        const char* what;
        std::vector<int> dots;
        uint8_t command;
        Bytes data;  // expected data (empty: not compared)
    };
    std::vector<int> dots41, dots42;
    for (int i = 0; i < 41; ++i) dots41.push_back(i * 9);
    dots42 = dots41;
    dots42.push_back(383);
    const Case cases[] = {
        {"dots 0, 7, 300", {0, 7, 300}, 0x83, {0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x07, 0x01, 0x2C}},
        {"41 dots", dots41, 0x83, {}},
        {"42 dots", dots42, 0x85, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        R7Page page(1, 384);
        for (int x : c.dots) page.set(x, 0);
        EXPECT_EQ(printPage(page.bytes, 1, 384, 1, 1), 1);
        ASSERT_TRUE(sim->waitForPages(1, 4000));
        const auto rows = sim->frames(c.command);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(sent(c.command == 0x83 ? 0x85 : 0x83), 0u);
        if (!c.data.empty()) {
            EXPECT_EQ(rows[0].data, c.data);
        }
        EXPECT_TRUE(samePicture(sim->pages()[0], page, 1));
        EXPECT_TRUE(sim->problems().empty()) << (sim->problems().empty() ? "" : sim->problems().front());
    }
}

// A dot-position row fills at most one frame: 1010 position bytes go out as a 1024-byte frame,
// 1011 are refused before anything is sent.
TEST_F(R7Bench, WidestPositionRowAFrameCarries) {
    startR7();
    resetRecord();
    EXPECT_TRUE(p->qvSetPostionTransferMode(0, 505, 1, Bytes(1010, 0x01)));
    ASSERT_EQ(sent(0x83), 1u);
    EXPECT_EQ(sim->frames(0x83)[0].raw.size(), 1024u);
    EXPECT_FALSE(p->qvSetPostionTransferMode(0, 505, 1, Bytes(1011, 0x01)));
    EXPECT_TRUE(consoleHas("row length out of range!"));
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(sent(0x83), 1u);
}

TEST(R7Positions, EncodeDotPositions) {
    struct Case {
        Bytes row;
        Bytes want;
    } const cases[] = {
        {{0x81}, {0x00, 0x00, 0x00, 0x07}},
        {{0x00, 0x40}, {0x00, 0x09}},
        {{0x00, 0x00}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cr7Printer::encodeDotPositions(c.row.empty() ? nullptr : c.row.data(), int(c.row.size())), c.want);
    Bytes wide(48, 0);
    wide[37] = 0x08;  // dot 300
    EXPECT_EQ(Cr7Printer::encodeDotPositions(wide.data(), 48), (Bytes{0x01, 0x2C}));
}

// The job's total goes on its first page as its low 16 bits; the later pages of the job send
// none.
TEST_F(R7Bench, JobTotalOnTheFirstPage) {
    const R7Page page = shapedPage(20, 64, 0, 0);
    struct Case {
        int total;
        Bytes data;
    } const cases[] = {{1234, {0x04, 0xD2}}, {70000, {0x11, 0x70}}, {-1, {0xFF, 0xFF}}, {0, {0x00, 0x00}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        startR7();
        ASSERT_TRUE(p->startJob(0, c.total));
        EXPECT_EQ(printPage(page.bytes, 20, 64, 1, 1), 1);
        EXPECT_EQ(printPage(page.bytes, 20, 64, 2, 1), 1);
        const auto totals = sim->frames(0x05);
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(totals[0].data, c.data);
    }
}

// The printer refusing the blank-top count (status 0) does not stop the page.
TEST_F(R7Bench, RefusedBlankCountKeepsThePage) {
    startR7();
    const R7Page page = shapedPage(60, 64, 10, 0);
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("refuse:1e:1"));
    EXPECT_EQ(printPage(page.bytes, 60, 64, 1, 1), 1);
    expectRecord(true, 0, "no error!");
    ASSERT_TRUE(sim->waitForPages(1, 4000));
    EXPECT_EQ(sentOnce(0xE3).size(), 1u);
}

// Out-of-order calls and bad pages never reach a frame.
TEST_F(R7Bench, RefusedBeforeAnyFrame) {
    startR7();
    const R7Page page = shapedPage(20, 64, 0, 0);
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    EXPECT_FALSE(p->drawImage(mallocCopy(page.bytes), 65536, 64));
    expectRecord(false, 24, "wrong page size!");
    EXPECT_FALSE(p->drawImage(nullptr, 20, 64));
    expectRecord(false, 24, "wrong page size!");
    resetRecord();
    ASSERT_TRUE(p->drawImage(mallocCopy(page.bytes), 20, 64));
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "first startJob!");
    EXPECT_TRUE(sim->frames().empty());
    // No copies: the handshake, the print start and the total, no page.
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page.bytes, 20, 64, 1, 0), 0);
    EXPECT_EQ(sentOnce(0x01).size(), 1u);
    EXPECT_EQ(sent(0x05), 1u);
    EXPECT_EQ(sent(0x03), 0u);
}

// A printer silent at a 200-row mark: the ten reads, then the pause question; a printer that
// never answers the question ends the page within the question's tries.
TEST_F(R7Bench, SilentAtAMark) {
    startR7();
    R7Page page(400, 64);
    for (int y = 0; y < 400; ++y) page.set(y % 64, y);  // one dot a row: position rows only
    ASSERT_TRUE(p->startJob(0, 1));
    sim->inject(*qvsim::SimFault::parse("silence:83:1"));
    EXPECT_EQ(printPage(page.bytes, 400, 64, 1, 1), 1);
    ASSERT_TRUE(sim->waitForPages(1, 4000));
    EXPECT_TRUE(samePicture(sim->pages()[0], page, 400));
    EXPECT_EQ(pauseQuestions().size(), 1u);
    sim->inject(*qvsim::SimFault::parse("silence:83:1"));
    sim->inject(*qvsim::SimFault::parse("silence:86:100"));
    EXPECT_EQ(printPage(page.bytes, 400, 64, 2, 1), 0);
    expectRecord(false, 22, "qvAskAfterPause timeout!");
    EXPECT_TRUE(consoleHas("qvSetPostionTransferMode print error!"));
}

// A stop during the second of three copies lets that copy finish.
TEST_F(R7Bench, StopDuringTheSecondCopy) {
    startR7();
    const R7Page page = shapedPage(450, 192, 5, 5);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page.bytes), 450, 192));
    resetRecord();
    int printed = -1;
    // Joined on every way out of the test, a failed assertion included.
    std::jthread worker([&] { printed = p->commitJob(3, 3, ""); });
    // Copy 2 is under way once its page start has gone out (the first asked again is no second).
    for (int i = 0; i < 5000 && sentOnce(0x03).size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sentOnce(0x03).size(), 2u);
    const bool stopped = p->stopPrint();
    worker.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(printed, 2);
    EXPECT_EQ(sim->frames().back().command, 0xF3);
    EXPECT_TRUE(consoleHas("cancle print"));
}

// A stop through another family's object never reaches an R7 job.
TEST_F(R7Bench, StopOfAnotherFamilyLeavesTheJobAlone) {
    startR7();
    const R7Page page = shapedPage(450, 192, 0, 0);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page.bytes), 450, 192));
    resetRecord();
    int printed = -1;
    std::thread worker([&] { printed = p->commitJob(3, 3, ""); });
    ASSERT_TRUE(sim->waitForPages(1, 5000));
    Ck40Printer other;
    EXPECT_FALSE(other.stopPrint());
    worker.join();
    EXPECT_EQ(printed, 3);
}

// The row pause in halves and the stop's looks, by the R7 rows; a stop after a 600-row page
// waits longer than a K40's 10 looks.
TEST_F(R7Bench, PauseAndStopLimit) {
    const gen1::Params& r7 = Cr7Printer::r7Params();
    EXPECT_EQ(gen1::rowPauseMs(r7, 3, 0), 1);
    EXPECT_EQ(gen1::rowPauseMs(r7, 0, 5), 2);
    EXPECT_EQ(gen1::rowPauseMs(r7, 0, 0), 1);
    EXPECT_EQ(gen1::rowPauseMs(r7, 200, 0), 100);
    EXPECT_EQ(gen1::stopLooks(r7, 600), 26);
    EXPECT_EQ(gen1::stopLooks(r7, 179), 20);
    EXPECT_NE(r7.flags, Ck40Printer::k40Params().flags);

    startR7();
    R7Page page(600, 64);
    page.set(0, 0);
    page.set(1, 599);
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page.bytes, 600, 64, 1, 1), 1);
    ASSERT_TRUE(p->startJob(0, 1));
    R7Flags other;
    other.setPrinting(true);
    const uint32_t look = platform::Clock::scaled(500);
    std::thread clearer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(15 * look));
        other.setPrinting(false);
    });
    const bool stopped = p->stopPrint();
    clearer.join();
    EXPECT_TRUE(stopped);
}
