// Answers shorter than what their command reads, from simulated printers of every generation:
// each reader that takes values at fixed places of an answer's data takes none from such an
// answer (the places past its data hold its check byte and tail); the command ends as for a
// printer that did not answer.
#include <functional>
#include <ostream>
#include <string>

#include "src/printer/HexText.h"
#include "src/printer/tests/EveryClassBench.h"

namespace {

using qvsim::Bytes;
using namespace every_class;

class ShortAnswers : public EveryClassBench {
public:
    ShortAnswers() : EveryClassBench(46, "qv-short-") {}
};

// A whole frame of the code with the data bytes (its check byte right).
Bytes frameOf(uint8_t code, const Bytes& data) { return qvsim::SimFrame::build(code, data); }
Bytes filled(uint8_t code, size_t n) { return frameOf(code, Bytes(n, 0x01)); }

std::string said(bool ok, const std::string& value) { return std::string(ok ? "true " : "false ") + value; }

// What a value getter gave: its result and the int it left (-7 when untouched).
template <bool (cPrinter::*get)(int*)>
std::string valueOf(cPrinter& p) {
    int v = -7;
    const bool ok = (p.*get)(&v);
    return said(ok, std::to_string(v));
}
// What a text getter gave: its result and the text it left.
template <bool (cPrinter::*get)(std::string*)>
std::string textOf(cPrinter& p) {
    std::string t = "untouched";
    const bool ok = (p.*get)(&t);
    return said(ok, t);
}

struct ShortCase {
    const char* name;
    void (*start)(EveryClassBench&);
    uint8_t command;  // the command whose every ask gets the short answer
    Bytes answer;
    std::string (*read)(cPrinter&);
    const char* got;  // what the reader gave: its result and the value it left
    int code;         // the record afterwards
    const char* text;
};

std::string protocolVersion(cPrinter& p) { return std::to_string(p.getProtocolVersion()); }
std::string softwareVersion(cPrinter& p) {
    std::string v = "untouched";
    const bool ok = p.getSoftwareVersion(v);
    return said(ok, v);
}
std::string rfidProbe(cPrinter& p) { return p.isSupportRfid() ? "true" : "false"; }
// The head mode the connection information leaves (the simulator's is 0).
std::string connectionInfo(cPrinter& p) {
    dynamic_cast<cPrinterV2&>(p).readConnectInfo();
    return std::to_string(p.m_headMode);
}
std::string hardwareInfo(cPrinter& p) {
    cPrinterV3::HardwareInfo hw;
    hw.pageRowLimit = -7;
    hw.readyThreshold = -7;
    const bool ok = dynamic_cast<cPrinterV3&>(p).getPrinterHardwareInfo(hw);
    return said(ok, std::to_string(hw.pageRowLimit) + " " + std::to_string(hw.readyThreshold));
}

constexpr auto density = &valueOf<&cPrinter::getPrintDensity>;
constexpr auto power = &valueOf<&cPrinter::getPower>;
constexpr auto hardwareVersion = &textOf<&cPrinter::getPrinterHardwareVersion>;
constexpr auto mac = &textOf<&cPrinter::getMacAddress>;
constexpr auto serial = &textOf<&cPrinter::getPrinterSn>;
constexpr auto status = &textOf<&cPrinter::getPrinterHighLevelInfo>;

const char* const kStatusTimeout = "qvSetPrinterHighLevelInfo timeout!";

// One row per reader and per class whose reader reads its own places. The short answers carry
// one data byte less than the reader takes (none for a one-byte value).
const ShortCase kCases[] = {
    // The first generation: the handshake and the basic information every generation shares.
    {"ProtocolGeneration", generic, 0xC1, frameOf(0xC2, {}), protocolVersion, "0", 22,
     "printer command timeout or refuse!"},
    {"DensityByte", generic, 0x40, frameOf(0x41, {}), density, "false -7", -1, "error:get Density!"},
    {"PowerByte", generic, 0x40, frameOf(0x4A, {}), power, "false -7", -1, "timeout!"},
    {"FirmwareVersion", [](EveryClassBench& b) { b.startAs<CqvPrinter>("K6T", 1); }, 0x40, frameOf(0x49, {4}),
     softwareVersion, "false untouched", -1, "timeout!"},
    {"HardwareVersion", generic, 0x40, frameOf(0x4C, {1}), hardwareVersion, "false untouched", -1, "timeout!"},
    {"MacAddress", generic, 0x40, filled(0x4D, 5), mac, "false untouched", -1, "timeout!"},
    {"SerialNumberOfFour", generic, 0x40, filled(0x4B, 3), serial, "false untouched", -1, "timeout!"},
    {"SerialNumberOfFiveFromFirmware5", genericFirmware5, 0x40, filled(0x4B, 4), serial, "false untouched", -1,
     "error:get Sn!"},
    {"GenericStatus", generic, 0xDC, filled(0xDD, 9), status, "false untouched", 0, "no error!"},
    // The model family's own places.
    {"K40Status", k40, 0xDC, filled(0xDD, 12), status, "false untouched", -1, kStatusTimeout},
    {"K52Status", k52, 0xDC, filled(0xDD, 18), status, "false untouched", -1, kStatusTimeout},
    {"K52SerialNumberOfFive", k52, 0x40, filled(0x4B, 4), serial, "false untouched", -1, "error:get Sn!"},
    {"K52RfidFlag", k52, 0xDC, frameOf(0xDE, Bytes(8, 0)), rfidProbe, "false", 0, "no error!"},
    {"R7Status", r7, 0xDC, filled(0xDD, 19), status, "false untouched", -1, kStatusTimeout},
    {"R7TStatus", r7t, 0xDC, filled(0xDD, 19), status, "false untouched", -1, kStatusTimeout},
    // The second generation.
    {"Gen2Status", k6tV2, 0xDC, filled(0xDD, 9), status, "false untouched", -1, kStatusTimeout},
    {"Gen2SerialNumberOfFive", k6tV2, 0x40, filled(0x4B, 4), serial, "false untouched", -1, "error:get Sn!"},
    {"Gen2ConnectionInformation", k6tV2, 0xDC, frameOf(0xDE, {1, 5, 4, 1, 0, 0, 0}), connectionInfo, "0", 0,
     "no error!"},
    {"Gen2K40Status", k40V2, 0xDC, filled(0xDD, 12), status, "false untouched", -1, kStatusTimeout},
    {"Gen2K52Status", k52V2, 0xDC, filled(0xDD, 18), status, "false untouched", -1, kStatusTimeout},
    {"Gen2R7Status", r7V2, 0xDC, filled(0xDD, 19), status, "false untouched", -1, kStatusTimeout},
    // The third generation.
    {"Gen3HardwareInformation", k40V3, 0xA5, frameOf(0x77, {0x01}), hardwareInfo, "false -7 -7", -1,
     "getPrinterHardwareInfo printer command timeout!"},
    {"Gen3Status", k40V3, 0xDC, filled(0xDD, 12), status, "false untouched", -1, kStatusTimeout},
    {"Gen3K6TStatus", k6tV3, 0xDC, filled(0xDD, 9), status, "false untouched", -1, kStatusTimeout},
    {"Gen3SerialNumber", k40V3, 0x40, filled(0x4B, 4), serial, "false untouched", -1, "timeout!"},
    // Commands judged by their status byte alone (data byte 0, not 0 for yes): an answer without
    // it is none, whatever reads it.
    {"K52PrintCount", k52, 0x15, frameOf(0x16, {}), [](cPrinter& p) { return said(dynamic_cast<Ck52Printer&>(p).qvSetPrintCount(2), ""); },
     "false ", 22, "printer command timeout or refuse!"},
    {"K52Epc", k52, 0x70, frameOf(0x71, {}), [](cPrinter& p) { return said(dynamic_cast<Ck52Printer&>(p).qvWriteEpc("11223344"), ""); },
     "false ", 20, "rfid timeout!"},
    {"R7TPrintCount", r7t, 0x15, frameOf(0x16, {}), [](cPrinter& p) { return said(dynamic_cast<CR7TPrinter&>(p).qvSetPrintCount(2), ""); },
     "false ", 22, "printer command timeout or refuse!"},
    {"Gen3PrintCount", k40V3, 0x15, frameOf(0x25, {}), [](cPrinter& p) { return said(dynamic_cast<cPrinterV3&>(p).qvSetPrintCount(2), ""); },
     "false ", 22, "printer command timeout or refuse!"},
    {"Gen3MotorDrive", k6tV3, 0x24, frameOf(0x34, {}), [](cPrinter& p) { return said(dynamic_cast<cPrinterV3&>(p).qvSetMotorDrive(), ""); },
     "false ", 22, "qvSetMotorDrive timeout!"},
    {"Gen3CancelPrint", k805V3, 0xDA, frameOf(0xEA, {}), [](cPrinter& p) { return said(dynamic_cast<cPrinterV3&>(p).qvSetCanclePrint(), ""); },
     "false ", 22, "qvSetCanclePrint timeout!"},
    {"Gen3WifiPassword", k6tV3, 0xA1, frameOf(0xB1, {}), [](cPrinter& p) { return said(dynamic_cast<cPrinterV3&>(p).qvSetWifiPassword("pw"), ""); },
     "false ", 22, "qvSetWifiPassword timeout!"},
    // Whatever the exchange gives, the rows by position judge byte 4: an answer without it is none.
    {"Gen3RowsByPosition", k40V3, 0x83, frameOf(0x93, {}), [](cPrinter& p) { return said(dynamic_cast<cPrinterV3&>(p).qvSetPostionTransferMode(0, 0, 1, "\xAB"), ""); },
     "false ", 0, "no error!"},
};

// Named in the test's name, not dumped as bytes.
void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.name; }

class ShortAnswer : public ShortAnswers, public ::testing::WithParamInterface<ShortCase> {};

}  // namespace

TEST_P(ShortAnswer, NoValueFromOutsideTheData) {
    const ShortCase& c = GetParam();
    c.start(*this);
    ASSERT_FALSE(HasFatalFailure());
    qvsim::SimFault f;
    f.kind = qvsim::SimFault::Kind::Replace;
    f.command = c.command;
    f.times = 1000;  // every ask, every try
    f.bytes = c.answer;
    sim->inject(f);
    resetRecord();
    EXPECT_EQ(c.read(*p), c.got);
    expectRecord(c.code == 0, c.code, c.text);
    EXPECT_FALSE(sim->frames(c.command).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ShortAnswer, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShortCase>& info) { return std::string(info.param.name); });

// The printer's word at a pause (0xD3) carries a row number and its decision in data byte 2: a
// word of two data bytes whose check byte is 1 is no "go on", and the pause question is asked
// (again). Each reader of the word: the pause question itself, and the R7's dot-position row at a
// 200-row mark, whose word is read in its own row.
TEST_F(ShortAnswers, RowWordWithoutItsDecision) {
    struct Case {
        const char* what;
        void (*start)(EveryClassBench&);
        uint8_t command;  // the frame whose answer is the short word
        bool (*ask)(cPrinter&);
        size_t questions;  // pause questions (0x86) at least
    } const cases[] = {
        {"pause question", generic, 0x86,
         [](cPrinter& p) { return dynamic_cast<CqvPrinter&>(p).qvAskAfterPause(199); }, 2},
        {"R7 dot-position row", r7, 0x83,
         [](cPrinter& p) { return dynamic_cast<Cr7Printer&>(p).qvSetPostionTransferMode(199, 1, 1, {0x00, 0x07}); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(*this);
        ASSERT_FALSE(HasFatalFailure());
        qvsim::SimFault f;
        f.kind = qvsim::SimFault::Kind::Replace;
        f.command = c.command;
        f.bytes = frameOf(0xD3, {0xD0, 0x00});
        ASSERT_EQ(f.bytes[6], 0x01);  // where the decision would stand
        sim->inject(f);
        resetRecord();
        EXPECT_TRUE(c.ask(*p));
        EXPECT_FALSE(sim->frames(c.command).empty());
        EXPECT_GE(sim->frames(0x86).size(), c.questions);
        expectRecord(true, 0, "no error!");
    }
}

// A setting's answer carries its status byte (data byte 0: 0 refused, else taken). A whole answer
// without any data byte has none, and the byte at its place is the check byte: the setting is not
// answered, in every class that sends the single settings (language, factory reset) and every way
// its printer answers. The same answer with a status byte is taken, whatever non-zero status it
// carries.
TEST_F(ShortAnswers, SettingAnswerWithoutItsStatusByte) {
    struct Setter {
        const char* what;
        uint8_t command;
        bool (*set)(cPrinter&);
        const char* unanswered;  // the record when no answer came
    } const setters[] = {
        {"language", 0x26, [](cPrinter& p) { return p.setPrinterLanguageType(2); }, "qvSetPrintLanguage timeout!"},
        {"factory reset", 0x28, [](cPrinter& p) { return p.setPrinterReset(); }, "qvSetRecovery timeout!"},
    };
    struct Class {
        const char* what;
        void (*start)(EveryClassBench&);
        bool language;  // sends the language setting (the others refuse it unsent)
    } const classes[] = {
        {"generic", generic, true}, {"K40", k40, false},     {"K40M5Q", k40m5q, false}, {"K52", k52, true},
        {"R7", r7, true},           {"R7T", r7t, true},      {"K6T gen2", k6tV2, true}, {"K40 gen2", k40V2, true},
        {"K52 gen2", k52V2, true},  {"R7 gen2", r7V2, true}, {"K40 gen3", k40V3, false}, {"K6T gen3", k6tV3, true},
        {"K805 gen3", k805V3, true},
    };
    // One setting answered with `answer` (null: the printer's own). A single exchange waits the
    // shortest wait: only where the answer came after the host's whole wait is it made again.
    const auto set = [&](const Setter& s, const Bytes* answer) {
        bool ok = false;
        for (int i = 0; i < 5; ++i) {
            sim->clearFaults();
            sim->clearRecords();
            if (answer) {
                qvsim::SimFault f;
                f.kind = qvsim::SimFault::Kind::Replace;
                f.command = s.command;
                f.bytes = *answer;
                sim->inject(f);
            }
            resetRecord();
            HostCall call;
            ok = timed(call, [&] { return s.set(*p); });
            if (!answerLate(s.command, call)) break;
        }
        return ok;
    };
    for (const Class& c : classes) {
        c.start(*this);
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        for (const Setter& s : setters) {
            if (s.command == 0x26 && !c.language) continue;
            SCOPED_TRACE(std::string(c.what) + " " + s.what);
            // The code this printer answers the setting with.
            ASSERT_TRUE(set(s, nullptr)) << LastError::text();
            const auto answers = sim->answers();
            ASSERT_FALSE(answers.empty());
            ASSERT_GT(answers.back().size(), 4u);
            const uint8_t code = answers.back()[2];
            const struct {
                Bytes answer;
                bool taken;
            } ways[] = {{frameOf(code, {}), false}, {frameOf(code, {7}), true}, {frameOf(code, {1}), true}};
            for (const auto& w : ways) {
                EXPECT_EQ(set(s, &w.answer), w.taken) << toHexString(w.answer.data(), w.answer.size(), " ");
                if (w.taken) {
                    expectRecord(true, 0, "no error!");
                } else {
                    expectRecord(false, -1, s.unanswered);
                }
                EXPECT_EQ(sim->frames(s.command).size(), 1u);
            }
            sim->clearFaults();
        }
    }
}
