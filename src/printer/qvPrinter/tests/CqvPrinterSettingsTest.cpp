// Settings written to the simulated first-generation printer and read back from it.
#include <cstdio>
#include <functional>
#include <string>

#include "src/printer/qvPrinter/tests/SimBench.h"

namespace {

struct SettingCase {
    const char* what;
    uint8_t command;
    int value;
    std::function<bool(CqvPrinter&, int)> set;
    std::function<bool(CqvPrinter&, int*)> get;  // null: the printer keeps it but reports nothing
    uint8_t qvsim::SimProfile::*field;
};

const SettingCase kSettings[] = {
    {"density", 0x21, 4, [](CqvPrinter& p, int v) { return p.setPrintDensity(v); },
     [](CqvPrinter& p, int* v) { return p.getPrintDensity(v); }, &qvsim::SimProfile::density},
    {"speed", 0x22, 5, [](CqvPrinter& p, int v) { return p.setPrintSpeed(v); },
     [](CqvPrinter& p, int* v) { return p.getPrintSpeed(v); }, &qvsim::SimProfile::speed},
    {"label type", 0x23, 3, [](CqvPrinter& p, int v) { return p.setPrintLabelType(v); },
     [](CqvPrinter& p, int* v) { return p.getPrintLabelType(v); }, &qvsim::SimProfile::labelType},
    {"language", 0x26, 1, [](CqvPrinter& p, int v) { return p.setPrinterLanguageType(v); },
     [](CqvPrinter& p, int* v) { return p.getPrinterLanguageType(v); }, &qvsim::SimProfile::language},
    {"power-off time", 0x27, 2, [](CqvPrinter& p, int v) { return p.setPrinterAutoShutDownTime(v); },
     [](CqvPrinter& p, int* v) { return p.getPrinterAutoShutDownTime(v); }, &qvsim::SimProfile::autoOff},
    {"paper", 0x8E, 2, [](CqvPrinter& p, int v) { return p.setPrintPaper(v); }, nullptr, &qvsim::SimProfile::paper},
};

class FirstGenSettings : public SimBench {
protected:
    uint8_t simValue(uint8_t qvsim::SimProfile::*field) {
        uint8_t v = 0;
        sim->updateProfile([&](qvsim::SimProfile& s) { v = s.*field; });
        return v;
    }
};

}  // namespace

// Each setting goes out as one frame with its value, the printer keeps it, the getter reads it
// back; a factory reset brings every one back to the model's value.
TEST_F(FirstGenSettings, RoundTripThroughThePrinter) {
    start();
    const qvsim::SimProfile defaults = *qvsim::SimProfile::find("K6T");
    for (const auto& c : kSettings) {
        SCOPED_TRACE(c.what);
        resetRecord();
        ASSERT_TRUE(c.set(*p, c.value));
        expectRecord(true, 0, "no error!");
        EXPECT_EQ(simValue(c.field), c.value);
        // One frame, or a few where the answer was slower than a 2 ms port time-out: each the
        // same frame with the value.
        const auto frames = sim->frames(c.command);
        ASSERT_GE(frames.size(), 1u);
        for (const auto& f : frames) EXPECT_EQ(f.data, qvsim::Bytes{static_cast<uint8_t>(c.value)});
        if (c.get) {
            int got = -1;
            ASSERT_TRUE(c.get(*p, &got));
            EXPECT_EQ(got, c.value);
        }
    }
    resetRecord();
    ASSERT_TRUE(p->setPrinterReset());
    EXPECT_EQ(sim->frames(0x28).back().data, qvsim::Bytes{0x01});
    for (const auto& c : kSettings) EXPECT_EQ(simValue(c.field), defaults.*(c.field)) << c.what;
    // The print mode takes only 1 and never talks to the printer.
    const size_t before = sim->frames().size();
    EXPECT_TRUE(p->setPrintMode(1));
    EXPECT_FALSE(p->setPrintMode(2));
    expectRecord(false, -3, "no support!");
    EXPECT_EQ(sim->frames().size(), before);
}

TEST_F(FirstGenSettings, OutOfRangeIsRefusedBeforeSending) {
    struct Case {
        const char* what;
        std::function<bool(CqvPrinter&)> set;
        const char* text;
        const char* line;
    } const cases[] = {
        {"density 0", [](CqvPrinter& p) { return p.setPrintDensity(0); }, "error setPrintDensity scope(1~5)!!",
         "error concentration scope!!"},
        {"density 6", [](CqvPrinter& p) { return p.setPrintDensity(6); }, "error setPrintDensity scope(1~5)!!",
         "error concentration scope!!"},
        {"label type 6", [](CqvPrinter& p) { return p.setPrintLabelType(6); }, "error setPrintLabelType scope(1~5)!!",
         "error paper type scope!!"},
        {"speed 9", [](CqvPrinter& p) { return p.setPrintSpeed(9); }, "error setPrintSpeed scope(1~5)!!",
         "error speed scope!!"},
        {"paper 0", [](CqvPrinter& p) { return p.setPrintPaper(0); }, "error setPrintPaper scope(1~5)!!",
         "error setPrintPaper scope!!"},
        {"power-off 5", [](CqvPrinter& p) { return p.setPrinterAutoShutDownTime(5); },
         "error poweroff time scope(1~4)!!", "error poweroff time scope(1~4)!!"},
        {"language 3", [](CqvPrinter& p) { return p.setPrinterLanguageType(3); },
         "error setPrinterLanguageType scope(1~2)!!", "error language type scope(1.chinese,2.english)!!"},
    };
    start();
    for (const auto& c : cases) {
        resetRecord();
        EXPECT_FALSE(c.set(*p)) << c.what;
        expectRecord(false, -3, c.text, c.what);
        EXPECT_TRUE(consoleHas(c.line)) << c.what;
    }
    // Only the firmware-version query of the speed and paper gates went out.
    for (const auto& f : sim->frames()) EXPECT_EQ(f.command, 0x40);
}

// How each setting reports a refusal, a command the printer does not know, an error answer
// and an error already pending.
TEST_F(FirstGenSettings, PrinterAnswersOtherThanYes) {
    struct Case {
        const char* what;
        const char* fault;
        std::function<bool(CqvPrinter&)> set;
        int code;
        const char* text;
        size_t frames;  // of the setting's command
        uint8_t command;
    } const cases[] = {
        {"density refused", "refuse:21:1", [](CqvPrinter& p) { return p.setPrintDensity(2); }, -2,
         "printer command busy!", 1, 0x21},
        {"label type refused", "refuse:23:1", [](CqvPrinter& p) { return p.setPrintLabelType(2); }, -1,
         "printer command refuse!", 1, 0x23},
        {"language refused", "refuse:26:1", [](CqvPrinter& p) { return p.setPrinterLanguageType(2); }, -1,
         "printer command refuse!", 1, 0x26},
        {"reset refused", "refuse:28:1", [](CqvPrinter& p) { return p.setPrinterReset(); }, -1,
         "printer command refuse!", 1, 0x28},
        {"density unknown", "nosupport:21:1", [](CqvPrinter& p) { return p.setPrintDensity(2); }, -3, "no support!",
         1, 0x21},
        {"density error answer", "error:21:1:2", [](CqvPrinter& p) { return p.setPrintDensity(2); }, -1,
         "qvSetPrintConcentration disconnect!", 1, 0x21},
        {"power-off silent", "silence:27:9", [](CqvPrinter& p) { return p.setPrinterAutoShutDownTime(2); }, -1,
         "printer command timeout!", 5, 0x27},
        {"language silent", "silence:26:9", [](CqvPrinter& p) { return p.setPrinterLanguageType(2); }, -1,
         "qvSetPrintLanguage timeout!", 1, 0x26},
        {"paper silent once", "silence:8e:1", [](CqvPrinter& p) { return p.setPrintPaper(3); }, 0, "no error!", 2,
         0x8E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_EQ(c.set(*p), c.code == 0);
        expectRecord(c.code == 0, c.code, c.text);
        // Silent tries are counted exactly; an answer slower than the port time-out (2 ms for
        // some settings) may cost a try more on a loaded machine.
        if (std::string(c.fault).rfind("silence", 0) == 0 && c.code != 0)
            EXPECT_EQ(sent(c.command), c.frames);
        else
            EXPECT_GE(sent(c.command), c.frames);
    }

    // An error pending from an earlier step: the retried settings send nothing and keep it; the
    // single-exchange ones replace it with their own failure.
    start();
    LastError::set(false, 3, "Low voltage");
    EXPECT_FALSE(p->setPrintDensity(2));
    expectRecord(false, 3, "Low voltage");
    EXPECT_FALSE(p->setPrinterLanguageType(2));
    expectRecord(false, -1, "printer connect error!");
    EXPECT_TRUE(sim->frames().empty());
}

// Older firmware refuses the speed (below 4.01) and the paper setting (below 1.14) unsent; the
// gate comes before the range check.
TEST_F(FirstGenSettings, FirmwareGates) {
    struct Case {
        uint8_t major, minor;
        bool speed, paper;
    } const cases[] = {{4, 0, false, true}, {4, 1, true, true}, {1, 0x0D, false, false}, {1, 0x0E, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
        start([&](qvsim::SimProfile& s) {
            s.firmware[0] = c.major;
            s.firmware[1] = c.minor;
        });
        resetRecord();
        EXPECT_EQ(p->setPrintSpeed(3), c.speed);
        if (!c.speed) expectRecord(false, -3, "softwareVersion v4.01   no support!");
        resetRecord();
        EXPECT_EQ(p->setPrintPaper(3), c.paper);
        if (!c.paper) expectRecord(false, -3, "softwareVersion v4.   no support!");
        EXPECT_EQ(sent(0x22) > 0, c.speed);
        EXPECT_EQ(sent(0x8E) > 0, c.paper);
        resetRecord();
        EXPECT_FALSE(p->setPrintSpeed(9));
        expectRecord(false, -3, c.speed ? "error setPrintSpeed scope(1~5)!!" : "softwareVersion v4.01   no support!");
    }
}

// A printer that answers its settings + 0x10, with the late yes of another setting waiting in the
// port when the host sends a setting the printer refuses: the refusal is reported, never the
// other setting's yes.
TEST_F(FirstGenSettings, LateAnswerOfAnotherSettingBeforeARefusal) {
    struct Setting {
        const char* what;
        uint8_t command;
        uint8_t answer;  // the code of its answer from this printer
        std::function<bool(CqvPrinter&)> set;
        int code;
        const char* text;
    } const settings[] = {
        {"density", 0x21, 0x31, [](CqvPrinter& p) { return p.setPrintDensity(2); }, -2, "printer command busy!"},
        {"speed", 0x22, 0x32, [](CqvPrinter& p) { return p.setPrintSpeed(2); }, -2, "printer command busy!"},
        {"label type", 0x23, 0x33, [](CqvPrinter& p) { return p.setPrintLabelType(2); }, -1,
         "printer command refuse!"},
        {"language", 0x26, 0x36, [](CqvPrinter& p) { return p.setPrinterLanguageType(2); }, -1,
         "printer command refuse!"},
        {"power-off time", 0x27, 0x37, [](CqvPrinter& p) { return p.setPrinterAutoShutDownTime(2); }, -1,
         "printer command refuse!"},
        {"reset", 0x28, 0x38, [](CqvPrinter& p) { return p.setPrinterReset(); }, -1, "printer command refuse!"},
        {"paper", 0x8E, 0x8F, [](CqvPrinter& p) { return p.setPrintPaper(2); }, -1, "printer command refuse!"},
    };
    start([](qvsim::SimProfile& s) { s.answerCodes = qvsim::SimProfile::AnswerCodes::Tenth; });
    // The speed's and the paper's firmware gates ask the version once; asked here, their later
    // calls send only the setting.
    std::string version;
    ASSERT_TRUE(p->getSoftwareVersion(version));
    for (const Setting& refused : settings) {
        for (const Setting& late : settings) {
            if (late.command == refused.command) continue;
            SCOPED_TRACE(std::string(refused.what) + " refused behind a late " + late.what + " answer");
            sim->clearFaults();
            sim->sendUnsolicited(qvsim::SimFrame::build(late.answer, {0x01}));
            char fault[16];
            std::snprintf(fault, sizeof fault, "refuse:%02x:1", refused.command);
            sim->inject(*qvsim::SimFault::parse(fault));
            resetRecord();
            EXPECT_FALSE(refused.set(*p));
            expectRecord(false, refused.code, refused.text);
        }
    }
}
