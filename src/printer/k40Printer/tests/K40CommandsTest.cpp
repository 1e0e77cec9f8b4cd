// The K40 family's frames on the wire, each from the host's call to what the simulated printer
// received; expected bytes worked out by hand (XOR of command through data).
#include <functional>

#include "src/printer/k40Printer/tests/K40Bench.h"

namespace {

struct FrameCase {
    const char* what;
    std::function<bool(Ck40Printer&)> call;
    Bytes expected;
};

void expectFrames(qvsim::SettledSim& sim, Ck40Printer& p, const std::vector<FrameCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LastError::set(true, 0, "no error!");
        sim.clearRecords();
        EXPECT_TRUE(c.call(p));
        ASSERT_TRUE(sim.waitForFrames(1, 2000));
        EXPECT_EQ(sim.frames().front().raw, c.expected);
    }
}

}  // namespace

TEST_F(K40Bench, FramesOfTheCommandLayer) {
    startK40();
    expectFrames(*sim, *p, {
        {"page height 600", [](Ck40Printer& k) { return k.qvSetPageHigh(600); },
         {0x55, 0x55, 0x13, 0x02, 0x02, 0x58, 0x4B, 0xAA, 0xAA}},
        {"page height 240", [](Ck40Printer& k) { return k.qvSetPageHigh(240); },
         {0x55, 0x55, 0x13, 0x02, 0x00, 0xF0, 0xE1, 0xAA, 0xAA}},
        {"pause question at 199", [](Ck40Printer& k) { return k.qvAskAfterPause(199); },
         {0x55, 0x55, 0x86, 0x03, 0x00, 0xC7, 0x01, 0x43, 0xAA, 0xAA}},
        {"page start", [](Ck40Printer& k) { return k.qvSetPagePrint(); }, {0x55, 0x55, 0x03, 0x01, 0x01, 0x03, 0xAA, 0xAA}},
        {"page end", [](Ck40Printer& k) { return k.qvSetPageTerminal(); }, {0x55, 0x55, 0xE3, 0x01, 0x01, 0xE3, 0xAA, 0xAA}},
        {"print start", [](Ck40Printer& k) { return k.qvSetPrintAllTime(); }, {0x55, 0x55, 0x01, 0x01, 0x01, 0x01, 0xAA, 0xAA}},
        {"print end", [](Ck40Printer& k) { return k.qvSetPrintTerminal(); }, {0x55, 0x55, 0xF3, 0x01, 0x01, 0xF3, 0xAA, 0xAA}},
        {"density -2 as FE", [](Ck40Printer& k) { return k.setPrintDensity(-2); },
         {0x55, 0x55, 0x21, 0x01, 0xFE, 0xDE, 0xAA, 0xAA}},
        {"paper 0", [](Ck40Printer& k) { return k.setPrintPaper(0); }, {0x55, 0x55, 0x8E, 0x01, 0x00, 0x8F, 0xAA, 0xAA}},
    });
}

// The row commands: a run that ends a 200-row window waits for the printer's word, any other
// returns without reading.
TEST_F(K40Bench, RowFramesAndTheWindowWord) {
    startK40();
    ASSERT_TRUE(p->qvSetPagePrint());
    ASSERT_TRUE(p->qvSetPageHigh(400));
    sim->clearRecords();
    const Bytes row = {0xFF, 0x0F};
    EXPECT_TRUE(p->qvSetDataTransferMode(5, 1 * 65536 + 2 * 256 + 3, 2, row.data(), 2));
    EXPECT_TRUE(p->qvSetBlankRow(10, 5));
    ASSERT_TRUE(sim->waitForFrames(2, 2000));
    EXPECT_EQ(sim->frames()[0].raw,
              (Bytes{0x55, 0x55, 0x85, 0x08, 0x00, 0x05, 0x01, 0x02, 0x03, 0x02, 0xFF, 0x0F, 0x7A, 0xAA, 0xAA}));
    EXPECT_EQ(sim->frames()[1].raw, (Bytes{0x55, 0x55, 0x84, 0x03, 0x00, 0x0A, 0x05, 0x88, 0xAA, 0xAA}));
    EXPECT_TRUE(sim->answers().empty());
    sim->clearRecords();
    EXPECT_TRUE(p->qvSetBlankRow(0, 200));
    ASSERT_FALSE(sim->frames().empty());
    EXPECT_EQ(sim->frames()[0].raw, (Bytes{0x55, 0x55, 0x84, 0x03, 0x00, 0x00, 0xC8, 0x4F, 0xAA, 0xAA}));
    EXPECT_EQ(sim->answers().size(), 1u);  // the window's word, taken before the call returned
    EXPECT_EQ(sent(0x86), 0u);
    // Counts outside 1..255 never reach the port.
    EXPECT_FALSE(p->qvSetBlankRow(0, 256));
    EXPECT_TRUE(consoleHas("Blank times is outof scope(1~255)!"));
}

TEST_F(M5QBench, PageSizeCarriesTheWidthAndSpeedIsSet) {
    start();
    expectFrames(*sim, *p, {
        {"page 384 x 600", [](Ck40Printer& k) { return k.qvSetPageHighWidth(600, 384); },
         {0x55, 0x55, 0x13, 0x04, 0x02, 0x58, 0x01, 0x80, 0xCC, 0xAA, 0xAA}},
        {"speed 3", [](Ck40Printer& k) { return k.setPrintSpeed(3); }, {0x55, 0x55, 0x22, 0x01, 0x03, 0x20, 0xAA, 0xAA}},
    });
}

// The K40 rows: a page record of repeat 2 pauses 1 ms (M5Q 3 ms), 30 blank rows 10 ms; a stop
// looks 8 times for a 240-row page.
TEST(K40Rows, PausesAndStopLooks) {
    const gen1::Params& k40 = Ck40Printer::k40Params();
    const gen1::Params& m5q = Ck40M5QPrinter::m5qParams();
    EXPECT_EQ(gen1::rowPauseMs(k40, 2, 0), 1);
    EXPECT_EQ(gen1::rowPauseMs(m5q, 2, 0), 3);
    EXPECT_EQ(gen1::rowPauseMs(k40, 0, 30), 10);
    EXPECT_EQ(gen1::rowPauseMs(k40, 200, 0), 66);
    EXPECT_EQ(gen1::stopLooks(k40, 240), 8);
    EXPECT_EQ(gen1::stopLooks(k40, 600), 10);
    EXPECT_EQ(gen1::stopLooks(k40, 0), 6);
    // Each class has its own flags.
    EXPECT_NE(k40.flags, m5q.flags);
    EXPECT_NE(k40.flags, CqvPrinter::defaultParams().flags);
}

// Version texts of the update start: hex digits only; long texts give their first two bytes.
TEST(K40Rows, UpdateVersionBytes) {
    struct Case {
        const char* text;
        bool ok;
        uint8_t b0, b1;
    } const cases[] = {
        {"4.01", true, 0x04, 0x01}, {"1.10", true, 0x01, 0x10}, {"12.345", true, 0x00, 0x01},
        {"401", false, 0, 0},       {"4.0g", false, 0, 0},      {".", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t b[2] = {0xEE, 0xEE};
        EXPECT_EQ(CqvPrinter::leadingVersionBytes(c.text, b), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(b[0], c.b0) << c.text;
            EXPECT_EQ(b[1], c.b1) << c.text;
        }
    }
}
