// The R7's settings and queries against the simulated R7: frames on the wire, the R7 ranges
// refused before anything is sent, the one-try language, the answers it reads.
#include <json/json.h>

#include <functional>
#include <sstream>
#include <tuple>

#include "src/printer/r7Printer/tests/R7Bench.h"

namespace {

// A parse failure is only recorded (EXPECT, not ASSERT, because the function returns a value), so
// the caller goes on with whatever was read. The text itself is printed with the failure.
Json::Value parsed(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << text;
    return v;
}

}  // namespace

// Accepted settings: the exact frame (XOR of command through data).
TEST_F(R7Bench, SettingFrames) {
    // The printer is started once for all rows, so settings made by one row are still in force for
    // the next; the queries after the loop rely on this.
    startR7();
    struct Case {
        const char* what;
        std::function<bool(Cr7Printer&)> call;
        // The raw bytes: 55 55, command, data length, data, checksum, AA AA. For the total 1234
        // the data is 04 D2, high byte first, and the checksum is 05 ^ 02 ^ 04 ^ D2 = D1.
        Bytes frame;
    } const cases[] = {
        {"label type 6", [](Cr7Printer& r) { return r.setPrintLabelType(6); },
         {0x55, 0x55, 0x23, 0x01, 0x06, 0x24, 0xAA, 0xAA}},
        {"density 1", [](Cr7Printer& r) { return r.setPrintDensity(1); }, {0x55, 0x55, 0x21, 0x01, 0x01, 0x21, 0xAA, 0xAA}},
        {"density 5", [](Cr7Printer& r) { return r.setPrintDensity(5); }, {0x55, 0x55, 0x21, 0x01, 0x05, 0x25, 0xAA, 0xAA}},
        {"language 2", [](Cr7Printer& r) { return r.setPrinterLanguageType(2); },
         {0x55, 0x55, 0x26, 0x01, 0x02, 0x25, 0xAA, 0xAA}},
        {"total 1234", [](Cr7Printer& r) { return r.sendCount(1234); },
         {0x55, 0x55, 0x05, 0x02, 0x04, 0xD2, 0xD1, 0xAA, 0xAA}},
        {"blank top 100", [](Cr7Printer& r) { return r.qvSendEmtyRowCount(100); },
         {0x55, 0x55, 0x1E, 0x02, 0x00, 0x64, 0x78, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        // Without this the frames of the earlier rows would still be counted below, and
        // frames()[0] would be the first row's.
        sim->clearRecords();
        EXPECT_TRUE(c.call(*p));
        expectRecord(true, 0, "no error!");
        // Exactly one frame also means that the first try was accepted and nothing was repeated.
        // It must be an ASSERT because the next line indexes the list.
        ASSERT_EQ(sim->frames().size(), 1u);
        EXPECT_EQ(sim->frames()[0].raw, c.frame);
    }
    // The expected values are the last ones the table set: density 5 follows density 1, so
    // swapping those two rows would make this query answer 1.
    int v = 0;
    EXPECT_TRUE(p->getPrintDensity(&v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(p->getPrinterLanguageType(&v));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(p->getPrintLabelType(&v));
    EXPECT_EQ(v, 6);
}

// What the R7 does not take: -3 (or the no-support record) and nothing sent.
TEST_F(R7Bench, RefusedWithoutAFrame) {
    startR7();
    struct Case {
        const char* what;
        std::function<bool(Cr7Printer&)> call;
        int code;
        const char* text;
        const char* line;  // standard output, or null
    } const cases[] = {
        {"label type 5", [](Cr7Printer& r) { return r.setPrintLabelType(5); }, -3, "error setPrintLabelType scope(6)!!",
         "paper type expected 6 but actually is 5, return no support by SDK"},
        {"density 0", [](Cr7Printer& r) { return r.setPrintDensity(0); }, -3, "error setPrintDensity scope(1~5)!!",
         "density level expected 1-5 but actually is 0, return no support by SDK"},
        {"density -2", [](Cr7Printer& r) { return r.setPrintDensity(-2); }, -3, "error setPrintDensity scope(1~5)!!",
         nullptr},
        {"density 6", [](Cr7Printer& r) { return r.setPrintDensity(6); }, -3, "error setPrintDensity scope(1~5)!!",
         nullptr},
        {"language 3", [](Cr7Printer& r) { return r.setPrinterLanguageType(3); }, -3,
         "error setPrinterLanguageType scope(1~2)!!", "error language type scope(1.chinese,2.english)!!"},
        {"mode 1", [](Cr7Printer& r) { return r.setPrintMode(1); }, -3, "error nMode scope(2)!!", nullptr},
        {"power-off time", [](Cr7Printer& r) { return r.setPrinterAutoShutDownTime(2); }, -3, "no support!", nullptr},
        {"paper", [](Cr7Printer& r) { return r.setPrintPaper(1); }, -3, "no support!", nullptr},
        {"speed", [](Cr7Printer& r) { return r.setPrintSpeed(3); }, -3, "no support!", nullptr},
        {"power", [](Cr7Printer& r) { int v; return r.getPower(&v); }, -3, "no support!", nullptr},
        {"power-off query", [](Cr7Printer& r) { int v; return r.getPrinterAutoShutDownTime(&v); }, -3, "no support!",
         nullptr},
        {"MAC address", [](Cr7Printer& r) { std::string s; return r.getMacAddress(&s); }, -3, "no support!", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        // These calls must fail in the class itself. The record carries -3 for each of them, and
        // only the text tells a value out of range from a setting the R7 lacks.
        EXPECT_FALSE(c.call(*p));
        expectRecord(false, c.code, c.text);
        if (c.line) {
            EXPECT_TRUE(consoleHas(c.line));
        }
    }
    // Mode 2 is the one value accepted, and the query answers it as a constant. Starting `mode` at
    // 0 shows that the call really wrote the 2.
    resetRecord();
    EXPECT_TRUE(p->setPrintMode(2));
    int mode = 0;
    EXPECT_TRUE(p->getPrintMode(&mode));
    EXPECT_EQ(mode, 2);
    EXPECT_FLOAT_EQ(p->getPrinterDpi(), 11.81f);
    EXPECT_TRUE(sim->frames().empty());
}

// The printer's answers: a silent language is tried once; refusals; any answer code for the
// density; the label type's refusal is "busy".
TEST_F(R7Bench, AnswersOfTheSettings) {
    struct Case {
        const char* what;
        // A fault reads kind:command in hex:how often. "silence:26:5" would swallow five frames,
        // so the single frame expected shows that the language is not retried, while
        // "silence:23:5" is used up by five tries.
        const char* fault;
        std::function<bool(Cr7Printer&)> call;
        uint8_t command;
        // How many frames of `command` must go out. A refusal armed once expects 1: a second try
        // would meet no fault, so the call has to stop at the refusal.
        size_t frames;
        // The same silence gives different codes: -1 for the language and the label type, 22 for
        // the total and the blank count, whose text does not tell a timeout from a refusal.
        int code;
        const char* text;
    } const cases[] = {
        {"silent language", "silence:26:5", [](Cr7Printer& r) { return r.setPrinterLanguageType(2); }, 0x26, 1, -1,
         "qvSetPrintLanguage timeout!"},
        {"refused language", "refuse:26:1", [](Cr7Printer& r) { return r.setPrinterLanguageType(1); }, 0x26, 1, -1,
         "qvSetPrintLanguage refuse!"},
        {"unknown language command", "nosupport:26:1", [](Cr7Printer& r) { return r.setPrinterLanguageType(1); }, 0x26,
         1, -3, "no support!"},
        {"refused label type", "refuse:23:1", [](Cr7Printer& r) { return r.setPrintLabelType(6); }, 0x23, 1, -2,
         "printer command busy!"},
        {"silent label type", "silence:23:5", [](Cr7Printer& r) { return r.setPrintLabelType(6); }, 0x23, 5, -1,
         "printer command timeout!"},
        {"silent total", "silence:05:5", [](Cr7Printer& r) { return r.sendCount(7); }, 0x05, 5, 22,
         "printer command timeout or refuse!"},
        {"silent blank count", "silence:1e:5", [](Cr7Printer& r) { return r.qvSendEmtyRowCount(7); }, 0x1E, 5, 22,
         "printer command timeout or refuse!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Started anew for each row, since a row can leave faults unused: the silent language
        // takes one of its five silences, and the other four must not meet the next row's command.
        startR7();
        sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_FALSE(c.call(*p));
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sent(c.command), c.frames);
    }
    // An answer of another code that comes first is passed over: the density is the printer's.
    startR7();
    // The early answer is a well-formed frame with command 4F, data 07 and a matching checksum (4F
    // ^ 01 ^ 07 = 49), so only its command code can rule it out. Taking it would give density 7
    // instead of 3.
    sim->inject(*qvsim::SimFault::parse("stale:40:1:55554F010749AAAA"));
    int density = 0;
    resetRecord();
    EXPECT_TRUE(p->getPrintDensity(&density));
    EXPECT_EQ(density, 3);
}

// Serial number, RFID counters in tens, the three-key status report, the RFID probe.
TEST_F(R7Bench, Queries) {
    // The serial number's length depends on the firmware: 10 digits at 3.05, 8 at 2.09. The first
    // eight are the same in both.
    for (auto [major, minor, digits] : {std::tuple{3, 5, 10}, std::tuple{2, 9, 8}}) {
        SCOPED_TRACE(major * 100 + minor);
        // This change runs after startR7 has set 2.05, so the version given here wins.
        startR7([&](qvsim::SimProfile& s) {
            s.firmware[0] = static_cast<uint8_t>(major);
            s.firmware[1] = static_cast<uint8_t>(minor);
        });
        std::string sn;
        EXPECT_TRUE(p->getPrinterSn(&sn));
        EXPECT_EQ(sn.size(), size_t(digits));
        EXPECT_EQ(sn.substr(0, 8), "12345678");
    }
    // The three states differ from each other so that a mix-up of fields would show. The power is
    // set too, although the status report must leave it out.
    startR7([](qvsim::SimProfile& s) {
        s.counterUsed = 12;
        s.counterLimit = 500;
        s.capStatus = 1;
        s.paperStatus = 0;
        s.rfidStatus = 2;
        s.power = 80;
        s.rfid = true;
    });
    std::string text;
    ASSERT_TRUE(p->getRfidPara(&text));
    const Json::Value rfid = parsed(text);
    // The printer counts in tens here: 12 becomes 120 and the limit 500 becomes 5000. The odd key
    // spelling below is what the class writes, so it has to match.
    EXPECT_EQ(rfid["parameter"]["usedNumber"].asInt(), 120);
    EXPECT_EQ(rfid["parameter"]["qestrictionNumber"].asInt(), 5000);
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&text));
    const Json::Value status = parsed(text);
    // getMemberNames lists the keys in sorted order, and comparing the whole list also proves that
    // no fourth key, such as the power, is present.
    EXPECT_EQ(status.getMemberNames(), (std::vector<std::string>{"capStatus", "paperStatus", "rfidStatus"}));
    EXPECT_EQ(status["capStatus"].asInt(), 1);
    EXPECT_EQ(status["paperStatus"].asInt(), 0);
    EXPECT_EQ(status["rfidStatus"].asInt(), 2);
    // One DC query supplies all three states, and getRfidPara before it sent none.
    EXPECT_EQ(sent(0xDC), 1u);
    sim->clearRecords();
    EXPECT_TRUE(p->isSupportRfid());
    ASSERT_EQ(sent(0xDC), 1u);
    EXPECT_EQ(sim->frames(0xDC)[0].data, (Bytes{0x03}));
    // Usage counters, and a silent printer is a failure, not counters of zero.
    ASSERT_TRUE(p->getPrinterTimes(&text));
    // Unlike the RFID counters above, this number is passed on as it is: 12 stays 12.
    EXPECT_EQ(parsed(text)["parameter"]["usedNumber"].asInt(), 12);
    // One silence is enough to fail the call, so the query is not repeated; a second try would
    // have been answered.
    sim->inject(*qvsim::SimFault::parse("silence:54:1"));
    resetRecord();
    EXPECT_FALSE(p->getPrinterTimes(&text));
    EXPECT_EQ(LastError::code(), -1);
}
