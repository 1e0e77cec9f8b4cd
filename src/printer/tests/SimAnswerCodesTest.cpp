// Printers that answer the codes the protocol leaves open in another way than the library's
// usual one (the simulator's answer-code option): every setting, query and page still works, and
// the printer's values come back.
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/k52Printer/Ck52Printer.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"
#include "src/printer/tests/SimPtyBench.h"

namespace {

using Way = qvsim::SimProfile::AnswerCodes;

// A setting and the getter that reads it back (null: none).
struct Setting {
    const char* what;
    bool (cPrinter::*set)(int);
    bool (cPrinter::*get)(int*);
    int value;
};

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
    // The setting is taken with the last-error record untouched, and the printer's value reads
    // back.
    void expectSetting(const Setting& s) {
        resetRecord();
        EXPECT_TRUE((p.get()->*s.set)(s.value));
        expectRecord(true, 0, "no error!");
        if (!s.get) return;
        int got = -1;
        EXPECT_TRUE((p.get()->*s.get)(&got));
        EXPECT_EQ(got, s.value);
    }
};

// A 16-row page of 64 dots, a diagonal stripe.
std::vector<uint8_t> stripe() {
    std::vector<uint8_t> page(16 * 8, 0);
    for (int y = 0; y < 16; ++y) page[static_cast<size_t>(y) * 8 + static_cast<size_t>(y / 2)] = 0xF0;
    return page;
}

// A class of the first generation (the generic printer or one of the model family) and the
// simulated printer it is built for.
struct ModelClass {
    const char* what;
    std::function<void(SimAnswerCodes&, Way)> start;
    int labelType;  // a label type the class sends
    int printMode;  // a print mode the class takes
};

template <class T>
std::function<void(SimAnswerCodes&, Way)> startAs(const char* model,
                                                 std::function<void(qvsim::SimProfile&)> change = {}) {
    return [model, change](SimAnswerCodes& b, Way w) { b.start<T>(model, w, change); };
}

const ModelClass kK6T = {"K6T", startAs<CqvPrinter>("K6T"), 3, 1};
const ModelClass kK40 = {"K40", startAs<Ck40Printer>("K40", [](qvsim::SimProfile& s) { s.subType = 1; }), 3, 1};
const ModelClass kM5Q = {"K40M5Q", startAs<Ck40M5QPrinter>("K40"), 3, 1};
// Firmware 2: an R7 (from 3.0 on the printer is an R7T).
const ModelClass kR7 = {"R7", startAs<Cr7Printer>("R7", [](qvsim::SimProfile& s) { s.firmware[0] = 2; }), 6, 2};
const ModelClass kR7T = {"R7T", startAs<CR7TPrinter>("R7T"), 6, 1};
const ModelClass kK52U = {"K52U", startAs<Ck52Printer>("K52U"), 2, 2};

const Setting kDensity{"density", &cPrinter::setPrintDensity, &cPrinter::getPrintDensity, 4};
const Setting kPowerOff{"power-off time", &cPrinter::setPrinterAutoShutDownTime,
                        &cPrinter::getPrinterAutoShutDownTime, 2};
const Setting kLanguage{"language", &cPrinter::setPrinterLanguageType, &cPrinter::getPrinterLanguageType, 1};
const Setting kPaper{"paper", &cPrinter::setPrintPaper, nullptr, 2};
const Setting kSpeed{"speed", &cPrinter::setPrintSpeed, &cPrinter::getPrintSpeed, 5};
Setting labelType(int value) {
    return {"label type", &cPrinter::setPrintLabelType, &cPrinter::getPrintLabelType, value};
}
Setting printMode(int value, bool readBack) {
    return {"print mode", &cPrinter::setPrintMode, readBack ? &cPrinter::getPrintMode : nullptr, value};
}

void resetModelFlags() {
    for (const gen1::Params* params : {&Ck40Printer::k40Params(), &Ck40M5QPrinter::m5qParams(),
                                       &Cr7Printer::r7Params(), &CR7TPrinter::r7tParams(), &Ck52Printer::k52Params()}) {
        gen1::JobFlags& f = *params->flags;
        f.stopRequested = false;
        f.printing = false;
        f.jobStarted = false;
    }
}

}  // namespace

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
    EXPECT_EQ(commandsWithoutRow(), std::vector<uint8_t>{});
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

// The answers the issue found refused although their protocol leaves the code open (or names
// another): each is taken now, and the printer's value reads back.
TEST_F(SimAnswerCodes, ModelFamilyTakesTheOpenCodes) {
    const struct {
        const char* what;
        const ModelClass& m;
        Way way;
        Setting setting;
    } cases[] = {
        {"K40 density answered 0x31", kK40, Way::Tenth, kDensity},
        {"K40 label type answered 0x33", kK40, Way::Tenth, labelType(3)},
        {"K52U density answered 0x31", kK52U, Way::Tenth, kDensity},
        {"K40M5Q speed echoed", kM5Q, Way::Echo, kSpeed},
        {"K40M5Q speed answered + 1", kM5Q, Way::Next, kSpeed},
        {"K52U print mode echoed", kK52U, Way::Echo, printMode(2, true)},
        {"K52U print mode answered + 1 (the material's echo)", kK52U, Way::Next, printMode(2, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.m.start(*this, c.way);
        expectSetting(c.setting);
    }
    // The EPC echoed: written (only 0x71 with status 0 is a refusal).
    kK52U.start(*this, Way::Echo);
    resetRecord();
    EXPECT_TRUE(dynamic_cast<Ck52Printer&>(*p).qvWriteEpc("E2003412"));
    expectRecord(true, 0, "no error!");
}

// The first generation's settings answered with + 0x10 (density 0x31, label type 0x33 ...), on
// the generic printer and each class of the model family: every setting the class sends is
// taken, the printer keeps it and the getter reads it back; the paper's answer stays 0x8F. (The
// page commands so answered would carry the codes of other page commands: no first-generation
// printer can print that way.)
TEST_F(SimAnswerCodes, FirstGenerationSettingsAnsweredTenth) {
    const struct {
        const ModelClass& m;
        std::vector<Setting> settings;
    } classes[] = {
        {kK6T, {kDensity, labelType(3), kSpeed, kLanguage, kPowerOff, kPaper}},
        {kK40, {kDensity, kPowerOff, kPaper, labelType(3)}},
        {kM5Q, {kDensity, kPowerOff, kPaper, labelType(3), kSpeed}},
        {kR7, {kDensity, kLanguage, labelType(6)}},
        {kR7T, {kDensity, kLanguage, kPowerOff, kPaper, labelType(6), printMode(1, false)}},
        {kK52U, {kDensity, kLanguage, kPowerOff, kPaper, labelType(5), printMode(2, true)}},
    };
    for (const auto& c : classes) {
        c.m.start(*this, Way::Tenth);
        for (const Setting& s : c.settings) {
            SCOPED_TRACE(std::string(c.m.what) + " " + s.what);
            expectSetting(s);
        }
        SCOPED_TRACE(c.m.what);
        resetRecord();
        EXPECT_TRUE(p->setPrinterReset());
    }
}

// Each class of the model family, its settings, queries and a job of two copies against a
// printer that echoes every open code: every frame it sends has a row in its book.
TEST_F(SimAnswerCodes, ModelFamilyBooksHaveARowForEveryFrame) {
    resetModelFlags();
    for (const ModelClass& m : {kK40, kM5Q, kR7, kR7T, kK52U}) {
        SCOPED_TRACE(m.what);
        m.start(*this, Way::Echo);
        int value = 0;
        std::string text;
        p->setPrintDensity(3);
        p->setPrintLabelType(m.labelType);
        p->setPrintSpeed(3);
        p->setPrintMode(m.printMode);
        p->setPrintMaterial(true, 4);
        p->setPrintPaper(2);
        p->setPrinterAutoShutDownTime(2);
        p->setPrinterLanguageType(1);
        p->setPrinterReset();
        for (auto get : {&cPrinter::getPrintDensity, &cPrinter::getPrintLabelType, &cPrinter::getPrintSpeed,
                         &cPrinter::getPrintMode, &cPrinter::getPrinterLanguageType,
                         &cPrinter::getPrinterAutoShutDownTime, &cPrinter::getPower})
            (p.get()->*get)(&value);
        for (auto get : {&cPrinter::getPrinterSn, &cPrinter::getPrinterHardwareVersion, &cPrinter::getMacAddress,
                         &cPrinter::getPrinterHighLevelInfo, &cPrinter::getPrinterTagID, &cPrinter::getPrinterTimes,
                         &cPrinter::getRfidPara})
            (p.get()->*get)(&text);
        p->isSupportRfid();
        resetRecord();
        ASSERT_TRUE(p->startJob(0, 2));
        ASSERT_TRUE(p->startPage());
        ASSERT_TRUE(p->drawImage(mallocCopy(stripe()), 16, 64));
        EXPECT_GT(p->commitJob(1, 2, "E2003412"), 0) << LastError::text();
        EXPECT_TRUE(p->endJob()) << LastError::text();
        EXPECT_EQ(commandsWithoutRow({0xDA}), std::vector<uint8_t>{});
    }
    resetModelFlags();
}
