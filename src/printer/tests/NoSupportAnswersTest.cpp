// The no-support frame (0x00 with one data byte) in place of the answer to a command whose answer
// is judged by its status byte: the frame's data byte stands where the status byte does and is
// judged as that status, as any answer's: 0 a refusal, the command's own code (the way the
// printers send it) what that value means to the command. A command that takes only answers of
// its own code (the status request) asks again, and so do the third generation's page commands,
// to which the frame is neither a refusal nor an acceptance whatever it carries. The RFID record
// takes a one-byte answer of 0 as a refusal, in that frame too. Every such command of every class,
// the frame carrying 0 and carrying the command's code (the page commands also carrying 1), once:
// a command that tries again then gets the printer's own answer.
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "src/printer/tests/EveryClassBench.h"

namespace {

using namespace every_class;

class NoSupportAnswers : public EveryClassBench {
public:
    NoSupportAnswers() : EveryClassBench(47, "qv-nosupport-") {}
};

// What a call made of it: its result, the record it left (code 0: "no error!") and whether it
// sent the command again.
struct Outcome {
    bool result;
    int code;
    const char* text;
    bool again;
};
constexpr Outcome kYes = {true, 0, "no error!", false};
constexpr Outcome kNo = {false, 0, "no error!", false};
constexpr Outcome kAgainThenYes = {true, 0, "no error!", true};

struct Command {
    const char* what;
    uint8_t command;
    bool (*call)(cPrinter&);
    Outcome zero;  // the frame carrying 0
    Outcome own;   // the frame carrying the command's code
    std::optional<Outcome> one = std::nullopt;  // the frame carrying 1 (asked of the page commands)
};

CqvPrinter& gen1(cPrinter& p) { return dynamic_cast<CqvPrinter&>(p); }
cPrinterV2& gen2(cPrinter& p) { return dynamic_cast<cPrinterV2&>(p); }
cPrinterV3& gen3(cPrinter& p) { return dynamic_cast<cPrinterV3&>(p); }

bool statusRequest(cPrinter& p) {
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    if (auto* v3 = dynamic_cast<cPrinterV3*>(&p)) return v3->qvSetPrinterHighLevelInfo(1, reply);
    if (auto* v2 = dynamic_cast<cPrinterV2*>(&p)) return v2->qvSetPrinterHighLevelInfo(1, reply);
    return gen1(p).qvSetPrinterHighLevelInfo(1, reply);
}

const Outcome kBusy = {false, 9, "printer busy!", false};
const Outcome kRefusedCount = {false, 22, "printer command timeout or refuse!", false};
const Outcome kRefusedHardware = {false, -1, "printer command refuse!", false};
const Outcome kRefusedUpdate5 = {false, 5, "qvSetUpdateFirmware refuse!", false};
const Outcome kRefusedUpdate2 = {false, 2, "qvSetUpdateFirmware refuse!", false};
const Outcome kRefusedRfid = {false, -1, "getRfidParameter printer command refuse!", false};
const Outcome kNoSupport = {false, -3, "no support!", false};

// The label roll's RFID record of the classes that ask the printer for it.
const Command kRfidRecord = {"RFID record", 0x1A, [](cPrinter& p) {
                                 std::string json;
                                 return p.getRfidPara(&json);
                             },
                             kRefusedRfid, kNoSupport};

// The print road of the first generation (every class's rows), and its status request.
std::vector<Command> gen1Road() {
    return {
        {"print start", 0x01, [](cPrinter& p) { return gen1(p).qvSetPrintAllTime(); }, kBusy, kYes},
        {"page start", 0x03, [](cPrinter& p) { return gen1(p).qvSetPagePrint(); }, kAgainThenYes, kAgainThenYes, kYes},
        {"page size", 0x13, [](cPrinter& p) { return gen1(p).qvSetPageHighWidth(8, 8); }, kAgainThenYes, kAgainThenYes,
         kYes},
        {"page end", 0xE3, [](cPrinter& p) { return gen1(p).qvSetPageTerminal(); }, kAgainThenYes, kAgainThenYes, kYes},
        {"print end", 0xF3, [](cPrinter& p) { return gen1(p).qvSetPrintTerminal(); }, kAgainThenYes, kAgainThenYes,
         kYes},
        {"status request", 0xDC, statusRequest, kAgainThenYes, kAgainThenYes},
    };
}
Command gen1Update(const Outcome& refused) {
    return {"update start", 0xF5, [](cPrinter& p) { return gen1(p).qvSetUpdateFirmware("4.01"); }, refused, kYes};
}

// The second generation's single and retried exchanges (shared by every class of it).
std::vector<Command> gen2Commands() {
    return {
        {"motor drive", 0x24, [](cPrinter& p) { return gen2(p).qvSetMotorDrive(); }, kNo, kYes},
        {"paper feed", 0x25, [](cPrinter& p) { return gen2(p).qvSetAutoPaperDelivery(); }, kNo, kYes},
        {"cancel", 0xDA, [](cPrinter& p) { return gen2(p).qvSetCanclePrint(); }, kNo, kYes},
        {"disconnect", 0xFE, [](cPrinter& p) { return gen2(p).qvSetDiscannnect(); }, kNo, kYes},
        {"test page", 0x80, [](cPrinter& p) { return gen2(p).qvSetPrintTestPage(); }, kNo, kYes},
        {"encode key", 0x1C, [](cPrinter& p) { return gen2(p).qvSetEncodeKey(std::string(32, 'A')); }, kNo, kYes},
        {"serial number", 0x2A, [](cPrinter& p) { return gen2(p).qvSetSnCode("0102030405"); }, kNo, kYes},
        {"sensor limits", 0x2B, [](cPrinter& p) { return gen2(p).qvSetModifySenserLimit(1, 2, 3); }, kNo, kYes},
        {"hardware version", 0x29, [](cPrinter& p) { return gen2(p).qvSetHardwareVersion("V1.02"); },
         kRefusedHardware, kYes},
        {"copy count", 0x15, [](cPrinter& p) { return gen2(p).qvSetPrintCount(2); }, kRefusedCount, kYes},
        {"Wi-Fi name", 0xA0, [](cPrinter& p) { return gen2(p).qvSetWifiSsid("net"); }, kNo, kYes},
        {"Wi-Fi password", 0xA1, [](cPrinter& p) { return gen2(p).qvSetWifiPassword("pw"); }, kNo, kYes},
        {"rows by position", 0x83, [](cPrinter& p) { return gen2(p).qvSetPostionTransferMode(0, 0, 1, "\xAB"); },
         kNo, kYes},
        {"update start", 0xF5, [](cPrinter& p) { return gen2(p).qvSetUpdateFirmware("1.02"); }, kRefusedUpdate5,
         kYes},
        {"print start", 0x01, [](cPrinter& p) { return gen2(p).qvSetPrintAllTime(); }, kBusy, kYes},
        {"page start", 0x03, [](cPrinter& p) { return gen2(p).qvSetPagePrint(); }, kAgainThenYes, kAgainThenYes, kYes},
        {"page size", 0x13, [](cPrinter& p) { return gen2(p).qvSetPageHighWidth(8, 8); }, kAgainThenYes, kAgainThenYes,
         kYes},
        {"page end", 0xE3, [](cPrinter& p) { return gen2(p).qvSetPageTerminal(); }, kAgainThenYes, kAgainThenYes, kYes},
        {"print end", 0xF3, [](cPrinter& p) { return gen2(p).qvSetPrintTerminal(); }, kAgainThenYes, kAgainThenYes,
         kYes},
        {"status request", 0xDC, statusRequest, kAgainThenYes, kAgainThenYes},
        kRfidRecord,
    };
}

// The third generation's service and page commands (shared by every class of it).
std::vector<Command> gen3Commands() {
    return {
        {"copy count", 0x15, [](cPrinter& p) { return gen3(p).qvSetPrintCount(2); }, kNo, kYes},
        {"encode key", 0x1C, [](cPrinter& p) { return gen3(p).qvSetEncodeKey(std::string(32, 'A')); }, kNo, kYes},
        {"motor drive", 0x24, [](cPrinter& p) { return gen3(p).qvSetMotorDrive(); }, kNo, kYes},
        {"paper feed", 0x25, [](cPrinter& p) { return gen3(p).qvSetAutoPaperDelivery(); }, kNo, kYes},
        {"hardware version", 0x29, [](cPrinter& p) { return gen3(p).qvSetHardwareVersion("V1.02"); },
         kRefusedHardware, kYes},
        {"serial number", 0x2A, [](cPrinter& p) { return gen3(p).qvSetSnCode("0102030405"); }, kNo, kYes},
        {"sensor limits", 0x2B, [](cPrinter& p) { return gen3(p).qvSetModifySenserLimit(1, 2, 3); }, kNo, kYes},
        {"test page", 0x80, [](cPrinter& p) { return gen3(p).qvSetPrintTestPage(); }, kNo, kYes},
        {"Wi-Fi name", 0xA0, [](cPrinter& p) { return gen3(p).qvSetWifiSsid("net"); }, kNo, kYes},
        {"Wi-Fi password", 0xA1, [](cPrinter& p) { return gen3(p).qvSetWifiPassword("pw"); }, kNo, kYes},
        {"cancel", 0xDA, [](cPrinter& p) { return gen3(p).qvSetCanclePrint(); }, kNo, kYes},
        {"disconnect", 0xFE, [](cPrinter& p) { return gen3(p).qvSetDiscannnect(); }, kNo, kYes},
        {"rows by position", 0x83, [](cPrinter& p) { return gen3(p).qvSetPostionTransferMode(0, 0, 1, "\xAB"); },
         kNo, kYes},
        {"update start", 0xF5, [](cPrinter& p) { return gen3(p).qvSetUpdateFirmware("4.01"); }, kRefusedUpdate5,
         kYes},
        // The page size of the configuration commands judges the frame's byte like a status byte.
        {"page height and width", 0x13, [](cPrinter& p) { return gen3(p).qvSetPageHighWidth(8, 8); }, kAgainThenYes,
         kAgainThenYes, kYes},
        // The page commands of the print road spend a try on it, whatever it carries.
        {"print start", 0x01, [](cPrinter& p) { return gen3(p).qvSetPrintAllTime(); }, kAgainThenYes, kAgainThenYes},
        {"page start", 0x03, [](cPrinter& p) { return gen3(p).qvSetPagePrint(); }, kAgainThenYes, kAgainThenYes,
         kAgainThenYes},
        {"page information", 0x13, [](cPrinter& p) { return gen3(p).setPageInfo(8, 8, 1); }, kAgainThenYes,
         kAgainThenYes, kAgainThenYes},
        {"page end", 0xE3, [](cPrinter& p) { return gen3(p).qvSetPageTerminal(); }, kAgainThenYes, kAgainThenYes,
         kAgainThenYes},
        {"print end", 0xF3, [](cPrinter& p) { return gen3(p).qvSetPrintTerminal(); }, kAgainThenYes, kAgainThenYes,
         kAgainThenYes},
        {"status request", 0xDC, statusRequest, kAgainThenYes, kAgainThenYes},
        kRfidRecord,
    };
}

// The R7 family's own totals (0x05) and blank top (0x1E), and the R7T's copy count.
bool r7Totals(cPrinter& p) {
    if (auto* r7t = dynamic_cast<CR7TPrinter*>(&p)) return r7t->sendCount(1, 1);
    if (auto* v2 = dynamic_cast<cR7V2*>(&p)) return v2->sendCount(1, 1);
    return dynamic_cast<Cr7Printer&>(p).sendCount(2);
}
bool r7BlankTop(cPrinter& p) {
    if (auto* r7t = dynamic_cast<CR7TPrinter*>(&p)) return r7t->qvSendEmtyRowCount(4);
    if (auto* v2 = dynamic_cast<cR7V2*>(&p)) return v2->qvSendEmtyRowCount(4);
    return dynamic_cast<Cr7Printer&>(p).qvSendEmtyRowCount(4);
}
const Command kR7Totals = {"totals", 0x05, r7Totals, kAgainThenYes, kAgainThenYes};
const Command kR7BlankTop = {"blank top", 0x1E, r7BlankTop, kNo, kAgainThenYes};

struct Class {
    const char* what;
    void (*start)(EveryClassBench&);
    std::vector<Command> commands;
};

std::vector<Command> with(std::vector<Command> a, const std::vector<Command>& more) {
    a.insert(a.end(), more.begin(), more.end());
    return a;
}
std::vector<Command> without(std::vector<Command> a, uint8_t command) {
    std::erase_if(a, [&](const Command& c) { return c.command == command; });
    return a;
}

const std::vector<Class>& classes() {
    static const std::vector<Class> all = {
        {"generic", generic, with(gen1Road(), {gen1Update(kRefusedUpdate2)})},
        {"K40", k40, with(gen1Road(), {gen1Update(kRefusedUpdate5), kRfidRecord})},
        {"K40M5Q", k40m5q, with(gen1Road(), {gen1Update(kRefusedUpdate5), kRfidRecord})},
        {"K52", k52,
         with(gen1Road(), {gen1Update(kRefusedUpdate5),
                           {"copy count", 0x15, [](cPrinter& p) { return dynamic_cast<Ck52Printer&>(p).qvSetPrintCount(2); },
                            kRefusedCount, kYes},
                           kRfidRecord})},
        {"R7", r7, with(gen1Road(), {gen1Update(kRefusedUpdate2), kR7Totals, kR7BlankTop, kRfidRecord})},
        {"R7T", r7t,
         with(gen1Road(), {gen1Update(kRefusedUpdate5), kR7Totals, kR7BlankTop,
                           {"copy count", 0x15, [](cPrinter& p) { return dynamic_cast<CR7TPrinter&>(p).qvSetPrintCount(2); },
                            kNo, kYes},
                           kRfidRecord})},
        {"K6T gen2", k6tV2, gen2Commands()},
        {"K40 gen2", k40V2, gen2Commands()},
        // These two printers take the cancel without a word: there is no answer to stand in for.
        {"K52 gen2", k52V2, without(gen2Commands(), 0xDA)},
        {"R7 gen2", r7V2, with(without(gen2Commands(), 0xDA), {kR7Totals, kR7BlankTop})},
        {"K40 gen3", k40V3, gen3Commands()},
        {"K6T gen3", k6tV3, gen3Commands()},
        {"K805 gen3", k805V3, gen3Commands()},
    };
    return all;
}

std::string describe(const char* what, bool result, bool again) {
    return std::string(what) + (result ? ": true" : ": false") + (again ? ", sent again" : ", sent once");
}

class NoSupportAnswer : public NoSupportAnswers, public ::testing::WithParamInterface<size_t> {
public:
    // The command answered once with the no-support frame carrying `byte`; what the call made of
    // it. An answer that came after the host's whole wait (a busy machine) is no answer to that
    // try: such a run is made again.
    void expectOutcome(const Command& c, uint8_t byte, const Outcome& want) {
        bool ok = false;
        for (int i = 0; i < 5; ++i) {
            sim->clearFaults();
            sim->clearRecords();
            qvsim::SimFault f;
            f.kind = qvsim::SimFault::Kind::NoSupport;
            f.command = c.command;
            f.bytes = {byte};
            sim->inject(f);
            resetRecord();
            HostCall call;
            ok = timed(call, [&] { return c.call(*p); });
            if (!answerLate(c.command, call)) break;
        }
        char what[96];
        std::snprintf(what, sizeof what, "%s (0x%02X) told no support with data byte 0x%02X", c.what, c.command, byte);
        EXPECT_EQ(describe(what, ok, sim->frames(c.command).size() > 1), describe(what, want.result, want.again));
        expectRecord(want.code == 0, want.code, want.text, what);
    }
};

}  // namespace

TEST_P(NoSupportAnswer, DataByteJudgedAsTheStatus) {
    const Class& k = classes()[GetParam()];
    k.start(*this);
    ASSERT_FALSE(HasFatalFailure());
    for (const Command& c : k.commands) {
        expectOutcome(c, 0x00, c.zero);
        expectOutcome(c, c.command, c.own);
        if (c.one) expectOutcome(c, 0x01, *c.one);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, NoSupportAnswer, ::testing::Range<size_t>(0, classes().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name;
                             for (char ch : std::string(classes()[info.param].what))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });
