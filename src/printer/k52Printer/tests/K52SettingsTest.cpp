// The K52 settings against the simulated K52U: what reaches the printer, how each answer is
// judged, and what the last-error record says. Expected data bytes: the argument (density: its
// low byte).
#include <cstdio>
#include <functional>
#include <string>

#include "src/printer/k52Printer/tests/K52Bench.h"

namespace {

using Call = std::function<bool(Ck52Printer&)>;

struct SettingCase {
    const char* what;
    const char* fault;  // simulator fault (null: none)
    Call call;
    bool ok;
    int code;
    const char* text;
    uint8_t command;
    size_t frames;  // frames of the command the printer received
    int data;       // the data byte of the last one (-1: not checked)
};

Call density(int v) { return [v](Ck52Printer& k) { return k.setPrintDensity(v); }; }
Call labelType(int v) { return [v](Ck52Printer& k) { return k.setPrintLabelType(v); }; }
Call mode(int v) { return [v](Ck52Printer& k) { return k.setPrintMode(v); }; }
Call paper(int v) { return [v](Ck52Printer& k) { return k.setPrintPaper(v); }; }
Call powerOff(int v) { return [v](Ck52Printer& k) { return k.setPrinterAutoShutDownTime(v); }; }
Call language(int v) { return [v](Ck52Printer& k) { return k.setPrinterLanguageType(v); }; }
Call material(bool flag, int v) { return [flag, v](Ck52Printer& k) { return k.setPrintMaterial(flag, v); }; }
Call reset() { return [](Ck52Printer& k) { return k.setPrinterReset(); }; }

}  // namespace

TEST_F(K52Bench, SettingsTable) {
    start();
    const SettingCase cases[] = {
        // Density is never refused by the host: its low byte goes out.
        {"density 300", nullptr, density(300), true, 0, "no error!", 0x21, 1, 0x2C},
        {"density -1", nullptr, density(-1), true, 0, "no error!", 0x21, 1, 0xFF},
        {"density 3", nullptr, density(3), true, 0, "no error!", 0x21, 1, 3},
        // Values the host refuses: nothing is sent.
        {"label type 3", nullptr, labelType(3), false, -3, "no support by printer!", 0x23, 0, -1},
        {"label type 4", nullptr, labelType(4), false, -3, "no support by printer!", 0x23, 0, -1},
        {"mode 0", nullptr, mode(0), false, -3, "error nMode scope(1~2)!!", 0x2C, 0, -1},
        {"mode 3", nullptr, mode(3), false, -3, "error nMode scope(1~2)!!", 0x2C, 0, -1},
        {"paper 6", nullptr, paper(6), false, -3, "error setPrintPaper scope(1~5)!!", 0x8E, 0, -1},
        {"paper -1", nullptr, paper(-1), false, -3, "error setPrintPaper scope(1~5)!!", 0x8E, 0, -1},
        {"power-off 0", nullptr, powerOff(0), false, -3, "error poweroff time scope(1~4)!!", 0x27, 0, -1},
        {"power-off 5", nullptr, powerOff(5), false, -3, "error poweroff time scope(1~4)!!", 0x27, 0, -1},
        {"language 3", nullptr, language(3), false, -3, "error setPrinterLanguageType scope(1~2)!!", 0x26, 0, -1},
        {"material 256", nullptr, material(true, 256), false, -3, "error setPrintMaterial scope(0~255)!!", 0x2D, 0,
         -1},
        // Accepted values, each with its own answer command.
        {"label type 5", nullptr, labelType(5), true, 0, "no error!", 0x23, 1, 5},
        {"mode 2", nullptr, mode(2), true, 0, "no error!", 0x2C, 1, 2},
        {"paper 0 is sent", nullptr, paper(0), true, 0, "no error!", 0x8E, 1, 0},
        {"power-off 3", nullptr, powerOff(3), true, 0, "no error!", 0x27, 1, 3},
        {"language 1", nullptr, language(1), true, 0, "no error!", 0x26, 1, 1},
        {"material 4, flag true", nullptr, material(true, 4), true, 0, "no error!", 0x2D, 1, 4},
        {"material 4, flag false", nullptr, material(false, 4), true, 0, "no error!", 0x2D, 1, 4},
        {"reset", nullptr, reset(), true, 0, "no error!", 0x28, 1, 1},
        // Answers: status 2 five times is a time-out; an answer of another command costs a try.
        {"density status 2 five times", "answer:21:5:555522010221AAAA", density(3), false, -1,
         "printer command timeout!", 0x21, 5, 3},
        {"label type answered 0x32", "answer:23:5:555532010132AAAA", labelType(1), false, -1,
         "printer command timeout!", 0x23, 5, 1},
        {"material answered 0x3C", "answer:2d:5:55553C01013CAAAA", material(true, 7), false, -1,
         "printer command timeout!", 0x2D, 5, 7},
        {"paper answered 0x8E", "answer:8e:5:55558E01018EAAAA", paper(1), false, -1, "printer command timeout!",
         0x8E, 5, 1},
        // An open answer is any code but the codes of the K52's other commands and reports.
        {"density answered in the label type's code", "answer:21:5:555533010133AAAA", density(3), false, -1,
         "printer command timeout!", 0x21, 5, 3},
        {"mode answered in an unknown code", "answer:2c:1:555577010177AAAA", mode(2), true, 0, "no error!", 0x2C, 1, 2},
        {"mode behind a copy report", "stale:2c:1:5555E002000EECAAAA", mode(1), true, 0, "no error!", 0x2C, 1, 1},
        // One-try setters: any status but 0 is taken; 0 refuses; a silence is the first time-out.
        {"language status 7", "answer:26:1:555527010721AAAA", language(1), true, 0, "no error!", 0x26, 1, 1},
        {"language silent", "silence:26:1", language(2), false, -1, "qvSetPrintLanguage timeout!", 0x26, 1, 2},
        {"reset refused", "refuse:28:1", reset(), false, -1, "printer command refuse!", 0x28, 1, 1},
        {"reset silent", "silence:28:1", reset(), false, -1, "qvSetRecovery timeout!", 0x28, 1, 1},
        // Status 0: busy for density, label type and material; a refusal for the others.
        {"density busy", "refuse:21:1", density(3), false, -2, "printer command busy!", 0x21, 1, 3},
        {"label type busy", "refuse:23:1", labelType(1), false, -2, "printer command busy!", 0x23, 1, 1},
        {"material busy", "refuse:2d:1", material(false, 1), false, -2, "printer command busy!", 0x2D, 1, 1},
        {"mode refused", "refuse:2c:1", mode(1), false, -1, "printer command refuse!", 0x2C, 1, 1},
        {"paper refused", "refuse:8e:1", paper(1), false, -1, "printer command refuse!", 0x8E, 1, 1},
        {"power-off refused", "refuse:27:1", powerOff(1), false, -1, "printer command refuse!", 0x27, 1, 1},
        // Silent printers: five tries.
        {"mode silent", "silence:2c:5", mode(1), false, -1, "printer command timeout!", 0x2C, 5, 1},
        {"power-off silent", "silence:27:5", powerOff(2), false, -1, "printer command timeout!", 0x27, 5, 2},
        // The printer does not know the command.
        {"density no support", "nosupport:21:1", density(3), false, -3, "no support by printer!", 0x21, 1, 3},
        {"label type no support", "nosupport:23:1", labelType(1), false, -3, "no support by printer!", 0x23, 1, 1},
        {"mode no support", "nosupport:2c:1", mode(1), false, -3, "no support!", 0x2C, 1, 1},
        {"paper no support", "nosupport:8e:1", paper(1), false, -3, "no support!", 0x8E, 1, 1},
        // An error frame during a setting is reported as the setter's port failure.
        {"density error frame", "error:21:1:2", density(3), false, -1, "qvSetPrintConcentration disconnect!", 0x21,
         1, 3},
        {"mode error frame", "error:2c:1:2", mode(1), false, -1, "printer disconnect!", 0x2C, 1, 1},
        {"paper error frame", "error:8e:1:3", paper(1), false, -1, "printer disconnect!", 0x8E, 1, 1},
        {"power-off error frame", "error:27:1:3", powerOff(1), false, -1, "printer connect error!", 0x27, 1, 1},
        {"language error frame", "error:26:1:3", language(1), false, -1, "printer connect error!", 0x26, 1, 1},
        {"reset error frame", "error:28:1:3", reset(), false, -1, "qvSetRecovery disconnect!", 0x28, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFaults();
        sim->clearRecords();
        if (c.fault) inject(c.fault);
        resetRecord();
        EXPECT_EQ(c.call(*p), c.ok);
        expectRecord(c.ok, c.code, c.text);
        EXPECT_EQ(sent(c.command), c.frames);
        if (c.data >= 0) { EXPECT_EQ(lastData(c.command), (Bytes{static_cast<uint8_t>(c.data)})); }
    }
    // The host's own refusals say why on the console too.
    EXPECT_TRUE(consoleHas("error nMode scope!!"));
    EXPECT_TRUE(consoleHas("error setPrintPaper scope!!"));
    EXPECT_TRUE(consoleHas("error poweroff time scope(1~4)!!"));
}

// The material frame is the same whatever the flag: 55 55 2D 01 04 28 AA AA.
TEST_F(K52Bench, MaterialFrameIgnoresTheFlag) {
    start();
    for (bool flag : {true, false}) {
        sim->clearRecords();
        resetRecord();
        ASSERT_TRUE(p->setPrintMaterial(flag, 4));
        ASSERT_EQ(sim->frames().size(), 1u);
        EXPECT_EQ(sim->frames().front().raw, (Bytes{0x55, 0x55, 0x2D, 0x01, 0x04, 0x28, 0xAA, 0xAA}));
    }
}

// A pending error: paper and power-off stop before sending and keep it; the others go to the
// exchange, which refuses, and report their port failure in its place. Nothing reaches the line.
TEST_F(K52Bench, PendingErrorBeforeASetting) {
    start();
    const struct {
        const char* what;
        Call call;
        int code;
        const char* text;
    } cases[] = {
        {"paper", paper(1), 2, "No paper"},
        {"power-off", powerOff(1), 2, "No paper"},
        {"density", density(3), -1, "qvSetPrintConcentration disconnect!"},
        {"label type", labelType(1), -1, "printer disconnect!"},
        {"material", material(true, 1), -1, "printer disconnect!"},
        {"mode", mode(1), -1, "printer disconnect!"},
        {"language", language(1), -1, "printer connect error!"},
        {"reset", reset(), -1, "qvSetRecovery disconnect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LastError::set(false, 2, "No paper");
        EXPECT_FALSE(c.call(*p));
        expectRecord(false, c.code, c.text);
    }
    EXPECT_TRUE(sim->frames().empty());
}

// What was set is what the printer reports back.
TEST_F(K52Bench, SettingsReadBack) {
    start();
    resetRecord();
    ASSERT_TRUE(p->setPrintDensity(300));
    ASSERT_TRUE(p->setPrintLabelType(2));
    ASSERT_TRUE(p->setPrintMode(2));
    ASSERT_TRUE(p->setPrinterAutoShutDownTime(3));
    ASSERT_TRUE(p->setPrinterLanguageType(1));
    int density = 0, label = 0, printMode = 0, off = 0, lang = 0;
    EXPECT_TRUE(p->getPrintDensity(&density));
    EXPECT_TRUE(p->getPrintLabelType(&label));
    EXPECT_TRUE(p->getPrintMode(&printMode));
    EXPECT_TRUE(p->getPrinterAutoShutDownTime(&off));
    EXPECT_TRUE(p->getPrinterLanguageType(&lang));
    EXPECT_EQ(density, 0x2C);
    EXPECT_EQ(label, 2);
    EXPECT_EQ(printMode, 2);
    EXPECT_EQ(off, 3);
    EXPECT_EQ(lang, 1);
    expectRecord(true, 0, "no error!");
}

// A K52 that answers its settings + 0x10 (label type, material and paper in their named codes),
// with the late yes of another setting waiting in the port when the host sends a setting the
// printer refuses: the refusal is reported, never the other setting's yes.
TEST_F(K52Bench, LateAnswerOfAnotherSettingBeforeARefusal) {
    struct Setting {
        const char* what;
        uint8_t command;
        uint8_t answer;  // the code of its answer from this printer
        Call call;
        int code;
        const char* text;
    };
    const Setting settings[] = {
        {"density", 0x21, 0x31, density(3), -2, "printer command busy!"},
        {"label type", 0x23, 0x33, labelType(1), -2, "printer command busy!"},
        {"language", 0x26, 0x36, language(1), -1, "printer command refuse!"},
        {"power-off time", 0x27, 0x37, powerOff(1), -1, "printer command refuse!"},
        {"reset", 0x28, 0x38, reset(), -1, "printer command refuse!"},
        {"print mode", 0x2C, 0x3C, mode(1), -1, "printer command refuse!"},
        {"material", 0x2D, 0x3D, material(true, 1), -2, "printer command busy!"},
        {"paper", 0x8E, 0x8F, paper(1), -1, "printer command refuse!"},
    };
    start([](qvsim::SimProfile& s) { s.answerCodes = qvsim::SimProfile::AnswerCodes::Tenth; });
    for (const Setting& refused : settings) {
        for (const Setting& late : settings) {
            if (late.command == refused.command) continue;
            SCOPED_TRACE(std::string(refused.what) + " refused behind a late " + late.what + " answer");
            sim->clearFaults();
            sim->sendUnsolicited(qvsim::SimFrame::build(late.answer, {0x01}));
            char fault[16];
            std::snprintf(fault, sizeof fault, "refuse:%02x:1", refused.command);
            inject(fault);
            resetRecord();
            EXPECT_FALSE(refused.call(*p));
            expectRecord(false, refused.code, refused.text);
        }
    }
}
