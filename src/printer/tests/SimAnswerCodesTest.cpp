// Printers that answer the codes the protocol leaves open in another way than the library's
// usual one (the simulator's answer-code option): every setting, query and page still works, and
// the printer's values come back.
#include <json/json.h>

#include <functional>
#include <memory>
#include <string>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/tests/SimPtyBench.h"

namespace {

using Way = qvsim::SimProfile::AnswerCodes;

class SimAnswerCodes : public SimPtyBench<cPrinter> {
public:
    SimAnswerCodes() : SimPtyBench<cPrinter>(62, 0.25, "qv-simanswers-", &resetFlags) {}
    static void resetFlags() {
        gen1::JobFlags& f = const_cast<gen1::JobFlags&>(*CqvPrinter::defaultParams().flags);
        f.stopRequested = false;
        f.printing = false;
        f.jobStarted = false;
    }
    template <class T>
    void start(const char* model, Way way, const std::function<void(qvsim::SimProfile&)>& change = {}) {
        startSim<T>(*qvsim::SimProfile::find(model), [&](qvsim::SimProfile& s) {
            s.answerCodes = way;
            if (change) change(s);
        });
    }
    static Json::Value parsed(const std::string& text) {
        Json::Value v;
        Json::Reader().parse(text, v);
        return v;
    }
};

// A 16-row page of 64 dots, a diagonal stripe.
std::vector<uint8_t> stripe() {
    std::vector<uint8_t> page(16 * 8, 0);
    for (int y = 0; y < 16; ++y) page[static_cast<size_t>(y) * 8 + static_cast<size_t>(y / 2)] = 0xF0;
    return page;
}

}  // namespace

// The first generation's settings answered with + 0x10 (density 0x31, label type 0x33 ...): each
// is taken, the printer keeps it and the getter reads it back.
TEST_F(SimAnswerCodes, FirstGenerationSettingsAnsweredTenth) {
    start<CqvPrinter>("K6T", Way::Tenth);
    struct Case {
        const char* what;
        std::function<bool(cPrinter&, int)> set;
        std::function<bool(cPrinter&, int*)> get;
        int value;
    } const cases[] = {
        {"density", [](cPrinter& p, int v) { return p.setPrintDensity(v); },
         [](cPrinter& p, int* v) { return p.getPrintDensity(v); }, 4},
        {"label type", [](cPrinter& p, int v) { return p.setPrintLabelType(v); },
         [](cPrinter& p, int* v) { return p.getPrintLabelType(v); }, 3},
        {"speed", [](cPrinter& p, int v) { return p.setPrintSpeed(v); },
         [](cPrinter& p, int* v) { return p.getPrintSpeed(v); }, 5},
        {"language", [](cPrinter& p, int v) { return p.setPrinterLanguageType(v); },
         [](cPrinter& p, int* v) { return p.getPrinterLanguageType(v); }, 1},
        {"power-off time", [](cPrinter& p, int v) { return p.setPrinterAutoShutDownTime(v); },
         [](cPrinter& p, int* v) { return p.getPrinterAutoShutDownTime(v); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        EXPECT_TRUE(c.set(*p, c.value));
        expectRecord(true, 0, "no error!");
        int got = -1;
        EXPECT_TRUE(c.get(*p, &got));
        EXPECT_EQ(got, c.value);
    }
    resetRecord();
    EXPECT_TRUE(p->setPrinterReset());
    EXPECT_TRUE(p->setPrintPaper(2));  // its answer stays 0x8F
}

// The job start as the SDK runs it (label type, density, print mode, then the job) and a page of
// two copies, against a printer that echoes every open code: the label prints twice, and every
// frame the class sent has a row in its book.
TEST_F(SimAnswerCodes, JobStartsAndPrintsAgainstAnEchoingPrinter) {
    start<CqvPrinter>("K6T", Way::Echo);
    ASSERT_TRUE(p->setPrintLabelType(1));
    ASSERT_TRUE(p->setPrintDensity(3));
    ASSERT_TRUE(p->setPrintMode(1));
    ASSERT_TRUE(p->startJob(1, 1));
    const std::vector<uint8_t> page = stripe();
    EXPECT_EQ(printPage(page, 16, 64, 1, 2), 2);
    resetRecord();
    EXPECT_TRUE(p->endJob());
    expectPages(page, 16, 64, 2);
    std::string status;
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&status));
    expectARowForEveryFrame();
}

// The consumable queries of every generation against printers that answer them with their echo
// or with codes of their own: the two tag records, the usage counters and the RFID record are the
// printer's.
TEST_F(SimAnswerCodes, ConsumablesAnsweredAnyWay) {
    struct Family {
        const char* what;
        std::function<void(SimAnswerCodes&, Way)> start;
    } const families[] = {
        {"first generation K40",
         [](SimAnswerCodes& b, Way w) { b.start<Ck40Printer>("K40", w, [](qvsim::SimProfile& s) { s.subType = 1; }); }},
        {"second generation K40",
         [](SimAnswerCodes& b, Way w) { b.start<cK40V2>("K40", w, [](qvsim::SimProfile& s) { s.protocol = 2; }); }},
        {"third generation K40",
         [](SimAnswerCodes& b, Way w) { b.start<cK40V3>("K40", w, [](qvsim::SimProfile& s) { s.protocol = 3; }); }},
    };
    for (const Family& f : families) {
        for (Way way : {Way::Echo, Way::Mixed}) {
            SCOPED_TRACE(std::string(f.what) + (way == Way::Echo ? ", echo" : ", mixed"));
            f.start(*this, way);
            sim->updateProfile([](qvsim::SimProfile& s) {
                s.counterLimit = 500;
                s.counterUsed = 300;
            });
            resetRecord();
            std::string json;
            ASSERT_TRUE(p->getPrinterTagID(&json));
            Json::Value tags = parsed(json);
            EXPECT_EQ(tags["IdNumber"].asInt(), 2);
            EXPECT_EQ(tags["parameter"][1]["usedNumber"].asInt(), 20);
            resetRecord();
            ASSERT_TRUE(p->getPrinterTimes(&json));
            EXPECT_EQ(parsed(json)["parameter"]["usedNumber"].asInt(), 300);
            EXPECT_EQ(parsed(json)["parameter"]["qestrictionNumber"].asInt(), 500);
            resetRecord();
            ASSERT_TRUE(p->getRfidPara(&json));
            EXPECT_NE(json.find("BC123"), std::string::npos) << json;
        }
    }
}
