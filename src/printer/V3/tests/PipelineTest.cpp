// Pages printed to the simulated third-generation printer: one pass with the copy count or one
// pass per copy, the copies as the printer counts them, resend requests, the printer's errors,
// and the line the printer object sets up.
#include <algorithm>
#include <chrono>
#include <thread>

#include "src/printer/V3/tests/SimV3.h"

using qvsim::SimFault;

namespace {

class Pipeline : public SimV3 {
protected:
    // The pages as the bench checks them, each carrying copiesEach copies.
    void expectPages(const Bytes& page, int rows, int width, size_t count, int copiesEach) {
        SimV3::expectPages(page, rows, width, count);
        for (const auto& got : sim->pages()) EXPECT_EQ(got.copies, copiesEach);
    }
    void inject(const std::string& fault) { sim->inject(*SimFault::parse(fault)); }
};

std::vector<int> oneTo(int n) {
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i + 1;
    return v;
}

}  // namespace

// A page within the printer's row limit goes once with its copy count, a longer one once per
// copy; either way every copy reaches the lists as the printer counts it.
TEST_F(Pipeline, OnePassOrOnePassPerCopy) {
    struct Case {
        const char* what;
        uint16_t rowLimit;
        int copies;
        size_t passes;
    } const cases[] = {
        {"one copy in one pass", 400, 1, 1},
        {"three copies in one pass", 400, 3, 1},
        {"one copy beyond the limit", 200, 1, 1},
        {"three copies in three passes", 200, 3, 3},
    };
    const int rows = 300, width = 203;
    const Bytes page = makeV3Page(rows, width);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) { s.pageRowLimit = c.rowLimit; });
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, rows, width, 7, c.copies), c.copies);
        expectRecord(true, 0, "no error!");
        expectPages(page, rows, width, c.passes, c.passes == 1 ? c.copies : 1);
        EXPECT_EQ(sentOnce(0x01).size(), 1u);
        EXPECT_EQ(sent(0x03), c.passes);
        EXPECT_EQ(sent(0xE3), c.passes);
        std::vector<int> pages, copies;
        takeLists(pages, copies);
        EXPECT_EQ(pages, std::vector<int>(static_cast<size_t>(c.copies), 7));
        EXPECT_EQ(copies, oneTo(c.copies));
        resetRecord();
        EXPECT_TRUE(p->endJob());
        EXPECT_EQ(sim->frames().back().command, 0xF3);
    }
}

// The printer's counter: two copies in one status give two entries; a counter that overshoots
// counts only the copies asked for.
TEST_F(Pipeline, CounterJumps) {
    struct Case {
        const char* fault;
        int copies;
    } const cases[] = {{"counter-jump:2", 2}, {"counter-jump:5", 3}};
    const Bytes page = makeV3Page(120, 64);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        start();
        inject(c.fault);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, 120, 64, 3, c.copies), c.copies);
        expectRecord(true, 0, "no error!");
        std::vector<int> pages, copies;
        takeLists(pages, copies);
        EXPECT_EQ(copies, oneTo(c.copies));
        EXPECT_EQ(pages, std::vector<int>(static_cast<size_t>(c.copies), 3));
    }
}

// The wait for the printer's ready level comes before the first page of a print only.
TEST_F(Pipeline, ReadyWaitBeforeTheFirstPageOnly) {
    start();
    const Bytes page = makeV3Page(120, 64);
    auto commandsBeforePageStart = [&] {
        std::vector<uint8_t> before;
        for (const auto& f : sim->frames()) {
            if (f.command == 0x03) break;
            before.push_back(f.command);
        }
        return before;
    };
    inject("notready:3");
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printPage(page, 120, 64, 1, 1), 1);
    EXPECT_EQ(commandsBeforePageStart(), (std::vector<uint8_t>{0xC1, 0x01, 0xA5, 0xA3, 0xA3, 0xA3, 0xA3}));
    sim->clearRecords();
    inject("notready:3");
    EXPECT_EQ(printPage(page, 120, 64, 2, 1), 1);
    EXPECT_EQ(commandsBeforePageStart(), (std::vector<uint8_t>{0xC1, 0xA5}));
    expectRecord(true, 0, "no error!");
}

// A resend request from inside a run gets the rows from that very row; the page comes out whole.
TEST_F(Pipeline, ResendFromInsideARun) {
    start();
    const int rows = 300, width = 64;
    const Bytes page = makeV3Page(rows, width);
    inject("resend:150");  // rows 10 to 199 are one run of identical rows
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, rows, width, 1, 1), 1);
    expectRecord(true, 0, "no error!");
    expectPages(page, rows, width, 1, 1);
    const auto bitmapRows = sim->frames(0x85);
    const bool resentFrom150 = std::any_of(bitmapRows.begin(), bitmapRows.end(), [](const qvsim::SimFrame& f) {
        return f.data[0] == 0 && f.data[1] == 150 && f.data[5] == 50;
    });
    EXPECT_TRUE(resentFrom150);
}

// A printer that keeps asking for the rows again, or for a row outside the page, ends the page
// with a record instead of holding the sender for ever.
TEST_F(Pipeline, ResendRequestsAreBounded) {
    const int rows = 300, width = 64;
    const Bytes page = makeV3Page(rows, width);
    for (const char* fault : {"resend:0:100000", "resend:5000"}) {
        SCOPED_TRACE(fault);
        start();
        platform::Clock::setTimeScale(0.05);
        inject(fault);
        ASSERT_TRUE(p->startJob(0, 1));
        EXPECT_EQ(printPage(page, rows, width, 1, 1), 0);
        expectRecord(false, 22, "too many resend requests!");
        EXPECT_LE(sent(0x84) + sent(0x85), 4 * 300u);
        sim->clearFaults();
    }
}

// The printer's error word at a block end ends the print and becomes the record; so does a
// printer status reported while the sender waits.
TEST_F(Pipeline, PrinterErrorsEndThePage) {
    const Bytes page = makeV3Page(300, 64);
    start();
    inject("error:85:1:2");
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 300, 64, 1, 1), 0);
    expectRecord(false, 2, "No paper");
    const auto frames = sim->frames();
    const auto db = std::find_if(frames.begin(), frames.end(), [](const qvsim::SimFrame& f) { return f.command == 0xF3; });
    ASSERT_NE(db, frames.end());  // the print end follows the error word
    EXPECT_EQ(sent(0xE3), 0u);

    start();
    sim->updateProfile([](qvsim::SimProfile& s) { s.capStatus = 1; });
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 300, 64, 1, 1), 0);
    expectRecord(false, 1, "Box open");
}

// A counter that never moves ends the wait for the copies after 30 s (scaled) with a record.
TEST_F(Pipeline, StuckCounter) {
    start();
    platform::Clock::setTimeScale(0.02);
    inject("counter-stuck");
    const Bytes page = makeV3Page(60, 64);
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 60, 64, 1, 2), 0);
    expectRecord(false, 22, "Page do not change for 30s!");
}

TEST_F(Pipeline, RefusalsBeforeAnyFrame) {
    start();
    const Bytes page = makeV3Page(20, 64);
    // No job started; no raster; a raster too wide for a row frame; copies beyond 16 bits.
    EXPECT_EQ(printPage(page, 20, 64, 1, 1), 0);
    expectRecord(false, 22, "first startJob!");
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    resetRecord();
    EXPECT_EQ(p->commitJob(1, 1, ""), 0);
    expectRecord(false, 22, "drawImage first!");
    const int wide = (cPrinterV3::kMaxRowBytes + 1) * 8;
    EXPECT_EQ(printPage(Bytes(static_cast<size_t>(wide / 8) * 2, 0), 2, wide, 1, 1), 0);
    expectRecord(false, 24, "wrong page size!");
    EXPECT_EQ(printPage(page, 20, 64, 1, 65536), 0);
    expectRecord(false, -3, "copies out of range!");
    EXPECT_TRUE(sim->frames().empty());
    // A page taller than 16 bits is refused when it is handed over.
    resetRecord();
    ASSERT_TRUE(p->startPage());
    EXPECT_FALSE(p->drawImage(static_cast<unsigned char*>(std::calloc(1, 1)), 65536, 8));
    expectRecord(false, 24, "wrong page size!");
}

// The printer object opens the line at 230400 baud, 8 data bits, no parity, one stop bit.
TEST_F(Pipeline, LineSettings) {
    start();
    const auto line = sim->lineSettings();
    EXPECT_EQ(line.baud, 230400u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 1);
    EXPECT_FALSE(line.hardwareFlow);
    EXPECT_FALSE(line.softwareFlow);
}

// A printer pulled out in the middle of a page: the page ends as a disconnect, nothing hangs,
// and once it is back the next job prints.
TEST_F(Pipeline, UnpluggedMidPage) {
    start([](qvsim::SimProfile& s) { s.copyMs = 2000; });
    const Bytes page = makeV3Page(300, 64);
    ASSERT_TRUE(p->startJob(0, 1));
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page), 300, 64));
    resetRecord();
    int printed = -1;
    PrintError seen{};
    std::thread worker([&] {
        printed = p->commitJob(1, 3, "");
        seen = LastError::current();
    });
    // Unplugged in any case, so that the worker ends and a failure here ends only this test.
    const bool firstPage = sim->waitForPages(1, 5000);
    sim->stop();
    worker.join();
    ASSERT_TRUE(firstPage);
    EXPECT_LT(printed, 3);
    EXPECT_EQ(seen.code, 23);

    auto profile = *qvsim::SimProfile::find("K40");
    profile.protocol = 3;
    answerAsAsked(profile);
    sim = std::make_unique<qvsim::SettledSim>(profile);
    ASSERT_TRUE(sim->start(kCom, std::string(std::getenv("QV_PORT_MAP"))));
    resetRecord();
    ASSERT_TRUE(p->connectPrinter("", kCom));
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 300, 64, 2, 1), 1);
    expectRecord(true, 0, "no error!");
}

// A page-status read that fails while the copies are awaited ends the page with the printer's
// copy counter, as every other early end of a page does: the second page of a print, its first
// copy counted (the counter at 2), then the printer's status answers go bad.
TEST_F(Pipeline, FailedStatusReadInTheFinalWait) {
    start([](qvsim::SimProfile& s) { s.copyMs = 3000; });
    const Bytes page = makeV3Page(60, 64);
    ASSERT_TRUE(p->startJob(0, 2));
    EXPECT_EQ(printPage(page, 60, 64, 1, 1), 1);
    std::vector<int> pages, copies;
    takeLists(pages, copies);
    ASSERT_TRUE(p->startPage());
    ASSERT_TRUE(p->drawImage(mallocCopy(page), 60, 64));
    resetRecord();
    int printed = -1;
    PrintError seen{};
    std::thread worker([&] {
        printed = p->commitJob(2, 2, "");
        seen = LastError::current();
    });
    // The counter shows this page's first copy: from the next read on the answers go bad. (The
    // page status is the answer of eight data bytes, whatever its code.)
    const auto counterShown = [&](int n) {
        for (const Bytes& a : sim->answers())
            if (a.size() >= 12 && a[3] == 8 && (a[4] << 8 | a[5]) == n) return true;
        return false;
    };
    for (int i = 0; i < 20000 && !counterShown(2); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    inject("statuslength:3:1000");
    worker.join();
    ASSERT_TRUE(counterShown(2));
    EXPECT_EQ(printed, 2);
    LastError::set(seen);  // the page's outcome, read here
    expectRecord(false, 6, "print status error!");
    takeLists(pages, copies);
    EXPECT_EQ(copies, (std::vector<int>{1}));
    EXPECT_EQ(pages, (std::vector<int>{2}));
}
