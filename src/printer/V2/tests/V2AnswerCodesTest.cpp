// Second-generation printers that answer the codes the protocol leaves open their own way (the
// simulator's answer-code option): every class of the generation takes its settings, reads its
// values and counters back and prints a label with its copies; a code that another command owns
// is never read as an answer; and every frame a class sends has its row in the class's book.
#include <functional>
#include <string>
#include <vector>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/V2/R7Printer/cR7V2.h"
#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

class V2AnswerCodes : public V2BenchFor<cPrinterV2> {
public:
    // Starts the simulated model on protocol 2 answering the open codes as `way` says ("echo",
    // "mixed:7" ...), and a printer object of class T that knows its type code, as the factory
    // builds it.
    template <class T>
    void startAs(const char* model, const std::string& way) {
        this->template startSim<T>(profile(model), [&](qvsim::SimProfile& s) {
            ASSERT_TRUE(qvsim::setAnswerCodes(s, way)) << way;
            s.copyIntervalMs = 200;
            s.counterUsed = 300;
            s.capStatus = 1;
        });
        int code = 0;
        ASSERT_TRUE(p->getPrinterType(&code));
        resetRecord();
        sim->clearRecords();
    }
};

struct Setting {
    const char* what;
    std::function<bool(cPrinter&, int)> set;
    std::function<bool(cPrinter&, int*)> get;  // null: no getter reads it back
    int value;
};

Setting density(int v) {
    return {"density", [](cPrinter& p, int x) { return p.setPrintDensity(x); },
            [](cPrinter& p, int* x) { return p.getPrintDensity(x); }, v};
}
Setting labelType(int v) {
    return {"label type", [](cPrinter& p, int x) { return p.setPrintLabelType(x); },
            [](cPrinter& p, int* x) { return p.getPrintLabelType(x); }, v};
}
Setting printMode(int v, bool readBack) {
    std::function<bool(cPrinter&, int*)> get;
    if (readBack) get = [](cPrinter& p, int* x) { return p.getPrintMode(x); };
    return {"print mode", [](cPrinter& p, int x) { return p.setPrintMode(x); }, get, v};
}

// What every class of the generation sets alike.
const Setting kGenerationSettings[] = {
    {"speed", [](cPrinter& p, int x) { return p.setPrintSpeed(x); },
     [](cPrinter& p, int* x) { return p.getPrintSpeed(x); }, 5},
    {"language", [](cPrinter& p, int x) { return p.setPrinterLanguageType(x); },
     [](cPrinter& p, int* x) { return p.getPrinterLanguageType(x); }, 1},
    {"power-off time", [](cPrinter& p, int x) { return p.setPrinterAutoShutDownTime(x); },
     [](cPrinter& p, int* x) { return p.getPrinterAutoShutDownTime(x); }, 2},
};

struct Family {
    const char* what;
    const char* model;
    void (V2AnswerCodes::*start)(const char*, const std::string&);
    std::vector<Setting> settings;  // besides the generation's
    // The printer prints the copies itself: the page goes out once.
    bool copiesByPrinter;
    const char* epc;
};

const Family kFamilies[] = {
    {"K6T", "K6T", &V2AnswerCodes::startAs<cK6tV2>, {density(4), labelType(3)}, false, ""},
    {"K40", "K40", &V2AnswerCodes::startAs<cK40V2>, {density(5), labelType(2)}, false, ""},
    {"K52U", "K52U", &V2AnswerCodes::startAs<cK52V2>, {density(12), labelType(5), printMode(2, true)}, true, "3000A1B2"},
    {"R7T", "R7T", &V2AnswerCodes::startAs<cR7V2>, {density(44), labelType(6), printMode(1, false)}, true, ""},
};

}  // namespace

// Every setter takes its value and every getter, counter and report gives the printer's, in every
// way the settings' codes can come (the K52's material and every paper setting answer their named
// code); the whole job prints its label with both copies wherever the page commands' codes name
// no other command. Ways that cannot do one of the two are pinned below (WhatNextAndTenthCannotTake).
TEST_F(V2AnswerCodes, EveryClassInEveryWay) {
    const struct {
        const char* way;
        bool settings, print;
    } ways[] = {{"echo", true, true}, {"mixed:3", true, true}, {"mixed:11", true, true},
                {"next", false, true}, {"tenth", true, false}};
    for (const Family& f : kFamilies) {
        for (const auto& w : ways) {
            SCOPED_TRACE(std::string(f.what) + ", " + w.way);
            (this->*f.start)(f.model, w.way);
            if (w.settings) {
                // The reset is one try of the shortest wait: an answer a busy machine brings after
                // the host's whole wait is rightly none to it, and only then is the reset asked
                // again.
                bool reset = false;
                for (int i = 0; i < 5 && !reset; ++i) {
                    const size_t before = sent(0x28);
                    resetRecord();
                    HostCall call;
                    reset = timed(call, [&] { return p->setPrinterReset(); });
                    if (!reset && !answerLate(0x28, call, before)) break;
                }
                EXPECT_TRUE(reset) << LastError::text();
                resetRecord();
                EXPECT_TRUE(p->setPrintPaper(2));
                std::vector<Setting> all = f.settings;
                all.insert(all.end(), std::begin(kGenerationSettings), std::end(kGenerationSettings));
                for (const Setting& s : all) {
                    SCOPED_TRACE(s.what);
                    resetRecord();
                    EXPECT_TRUE(s.set(*p, s.value));
                    expectRecord(true, 0, "no error!");
                    if (!s.get) continue;
                    int got = -1;
                    EXPECT_TRUE(s.get(*p, &got));
                    EXPECT_EQ(got, s.value);
                }
                if (std::string(f.model) == "K52U") {
                    EXPECT_TRUE(p->setPrintMaterial(true, 7));
                    int material = -1;
                    sim->updateProfile([&](qvsim::SimProfile& s) { material = s.material; });
                    EXPECT_EQ(material, 7);
                }
            }
            resetRecord();
            std::string json;
            ASSERT_TRUE(p->getPrinterTimes(&json));
            EXPECT_EQ(parse(json)["parameter"]["usedNumber"].asInt(), 300) << json;
            EXPECT_EQ(parse(json)["parameter"]["qestrictionNumber"].asInt(), 500) << json;
            ASSERT_TRUE(p->getPrinterTagID(&json));
            EXPECT_EQ(parse(json)["IdNumber"].asInt(), 2) << json;
            ASSERT_TRUE(p->getRfidPara(&json));
            EXPECT_NE(json.find("BC123"), std::string::npos) << json;
            ASSERT_TRUE(p->getPrinterHighLevelInfo(&json));
            EXPECT_EQ(parse(json)["capStatus"].asInt(), 1) << json;
            if (w.print) {
                // Its top ten rows blank: the R7 cuts them and announces them (0x1E).
                const std::vector<uint8_t> page = makeV2Page(16, 64);
                ASSERT_TRUE(p->startJob(0, 2));
                resetRecord();
                EXPECT_TRUE(p->startPage());
                EXPECT_TRUE(p->drawImage(mallocCopy(page), 16, 64));
                resetRecord();
                EXPECT_EQ(p->commitJob(1, 2, f.epc), 2);
                expectRecord(true, 0, "no error!");
                std::vector<int> pages, copies;
                takeLists(pages, copies);
                EXPECT_EQ(copies, (std::vector<int>{1, 2}));
                resetRecord();
                EXPECT_TRUE(p->endJob());
                expectPages(page, 16, 64, f.copiesByPrinter ? 1 : 2);
            }
            EXPECT_EQ(commandsWithoutRow(), std::vector<uint8_t>{});
        }
    }
}

// The page counter is read in whatever code it comes, its echo or one no other command owns; a
// code another command owns (the page size's next) is passed over and the counter asked again.
TEST_F(V2AnswerCodes, PageCounterInAnyCodeButAnotherCommands) {
    startAs<cK6tV2>("K6T", "echo");
    sim->updateProfile([](qvsim::SimProfile& s) { s.keptCounter = 0x0102; });
    uint8_t status[4] = {};
    ASSERT_TRUE(p->getPrinterPageStatus(status));
    EXPECT_EQ(status[0] * 256 + status[1], 0x0102);
    EXPECT_EQ(sent(0xA3), 1u);
    const struct {
        const char* what;
        uint8_t code;
        size_t asked;
    } cases[] = {{"a code of its own", 0x77, 1}, {"the page size's next code", 0x14, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        qvsim::SimFault fault;
        fault.kind = qvsim::SimFault::Kind::Replace;
        fault.command = 0xA3;
        fault.bytes = qvsim::SimFrame::build(c.code, {0x00, 0x09, 0x00, 0x00});
        sim->inject(fault);
        resetRecord();
        ASSERT_TRUE(p->getPrinterPageStatus(status));
        EXPECT_EQ(status[0] * 256 + status[1], c.asked == 1 ? 9 : 0x0102);
        EXPECT_EQ(sent(0xA3), c.asked);
    }
}

// Where the generation's usual codes meet another command's: a printer that answers every open
// code + 1 cannot have its density set (the speed's own code), one that answers + 0x10 cannot
// open a page (the page size's own code). Nothing is read from the other command's code.
TEST_F(V2AnswerCodes, WhatNextAndTenthCannotTake) {
    startAs<cK6tV2>("K6T", "next");
    EXPECT_FALSE(p->setPrintDensity(4));
    expectRecord(false, -1, "printer command timeout!");
    EXPECT_EQ(sent(0x21), 5u);
    startAs<cK6tV2>("K6T", "tenth");
    resetRecord();
    EXPECT_FALSE(p->qvSetPagePrint());
    expectRecord(false, 22, "printer command timeout or refuse!");
    EXPECT_EQ(sent(0x03), 35u);
}
