// Settings of the second generation written to the simulator and read back, the device type
// table and the connection.
#include <functional>

#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

class V2Settings : public V2Bench {
protected:
    uint8_t simValue(uint8_t qvsim::SimProfile::*field) {
        uint8_t v = 0;
        sim->updateProfile([&](qvsim::SimProfile& s) { v = s.*field; });
        return v;
    }
};

}  // namespace

// Value, frames sent, value the printer keeps, and the record.
TEST_F(V2Settings, SettingsTable) {
    struct Case {
        const char* what;
        std::function<bool(cPrinterV2&)> call;
        const char* fault;
        bool ok;
        uint8_t command;
        size_t frames;
        uint8_t qvsim::SimProfile::*field;
        int stored;  // -1: not looked at
        int code;
        const char* text;
    } const cases[] = {
        {"speed 1", [](cPrinterV2& q) { return q.setPrintSpeed(1); }, nullptr, true, 0x22, 1, &qvsim::SimProfile::speed,
         1, 0, "no error!"},
        {"speed 5", [](cPrinterV2& q) { return q.setPrintSpeed(5); }, nullptr, true, 0x22, 1, &qvsim::SimProfile::speed,
         5, 0, "no error!"},
        {"speed 0", [](cPrinterV2& q) { return q.setPrintSpeed(0); }, nullptr, false, 0x22, 0, nullptr, -1, -3,
         "error setPrintSpeed scope(0~5)!!"},
        {"speed 6", [](cPrinterV2& q) { return q.setPrintSpeed(6); }, nullptr, false, 0x22, 0, nullptr, -1, -3,
         "error setPrintSpeed scope(0~5)!!"},
        {"speed refused", [](cPrinterV2& q) { return q.setPrintSpeed(3); }, "refuse:22:1", false, 0x22, 1, nullptr, -1,
         -1, "printer command refuse!"},
        {"speed not supported", [](cPrinterV2& q) { return q.setPrintSpeed(3); }, "nosupport:22:1", false, 0x22, 1,
         nullptr, -1, -3, "no support!"},
        {"label type 4", [](cPrinterV2& q) { return q.setPrintLabelType(4); }, nullptr, true, 0x23, 1,
         &qvsim::SimProfile::labelType, 4, 0, "no error!"},
        {"label type refused as 0x33", [](cPrinterV2& q) { return q.setPrintLabelType(4); }, "refuse:23:1", false, 0x23,
         1, nullptr, -1, -2, "printer command refuse!"},
        // A 0x23 [0] answer is not the printer's word on the label type: it costs a try.
        {"label type answer 0x23", [](cPrinterV2& q) { return q.setPrintLabelType(2); }, "stale:23:1:555523010022AAAA",
         true, 0x23, 1, &qvsim::SimProfile::labelType, 2, 0, "no error!"},
        {"density 2", [](cPrinterV2& q) { return q.setPrintDensity(2); }, nullptr, true, 0x21, 1,
         &qvsim::SimProfile::density, 2, 0, "no error!"},
        {"density 6", [](cPrinterV2& q) { return q.setPrintDensity(6); }, nullptr, false, 0x21, 0, nullptr, -1, -3,
         "error setPrintDensity scope(1~5)!!"},
        {"power-off 3", [](cPrinterV2& q) { return q.setPrinterAutoShutDownTime(3); }, nullptr, true, 0x27, 1,
         &qvsim::SimProfile::autoOff, 3, 0, "no error!"},
        {"language 1", [](cPrinterV2& q) { return q.setPrinterLanguageType(1); }, nullptr, true, 0x26, 1,
         &qvsim::SimProfile::language, 1, 0, "no error!"},
        {"paper 3", [](cPrinterV2& q) { return q.setPrintPaper(3); }, nullptr, true, 0x8E, 1, &qvsim::SimProfile::paper,
         3, 0, "no error!"},
        {"reset", [](cPrinterV2& q) { return q.setPrinterReset(); }, nullptr, true, 0x28, 1, nullptr, -1, 0,
         "no error!"},
        // Answered a while after the frame (100 ms at the bench's scale), well inside the host's
        // wait: a host that gives up without waiting never reads the answer, however quick the
        // machine.
        {"language 2 answered a while after", [](cPrinterV2& q) { return q.setPrinterLanguageType(2); },
         "late:26:1:1000", true, 0x26, 1, &qvsim::SimProfile::language, 2, 0, "no error!"},
        {"reset answered a while after", [](cPrinterV2& q) { return q.setPrinterReset(); }, "late:28:1:1000", true,
         0x28, 1, nullptr, -1, 0, "no error!"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bool ok = false;
        // The single exchanges (language, reset) wait the shortest wait: an answer a loaded
        // machine brings after the host's whole wait is rightly none to them. Such a run, and only
        // such, is made again; a host that gave up without waiting is never excused.
        for (int i = 0; i < 5; ++i) {
            sim->clearRecords();
            sim->clearFaults();
            if (c.fault) inject(c.fault);
            resetRecord();
            HostCall call;
            ok = timed(call, [&] { return c.call(*p); });
            if (!answerLate(c.command, call)) break;
        }
        EXPECT_EQ(ok, c.ok);
        expectRecord(c.code == 0, c.code, c.text);
        // The host's frames, each asked once (a late answer asked again is the machine's).
        EXPECT_EQ(sentOnce(c.command).size(), c.frames);
        if (c.field) { EXPECT_EQ(simValue(c.field), c.stored); }
    }
    // The print mode takes 1 only, without a frame.
    sim->clearRecords();
    EXPECT_TRUE(p->setPrintMode(1));
    EXPECT_FALSE(p->setPrintMode(2));
    expectRecord(false, -3, "no support!");
    EXPECT_TRUE(sim->frames().empty());
}

// The paper calibration asks this generation's firmware version; older firmware is refused.
TEST_F(V2Settings, PaperFirmwareGate) {
    start([](qvsim::SimProfile& s) {
        s.firmware[0] = 1;
        s.firmware[1] = 13;
    });
    resetRecord();
    EXPECT_FALSE(p->setPrintPaper(2));
    expectRecord(false, -3, "softwareVersion v4.   no support!");
    EXPECT_EQ(sent(0x8E), 0u);
    EXPECT_EQ(sent(0x40), 1u);
}

// Model names and type codes of the device-type answer.
TEST_F(V2Settings, DeviceTypeTable) {
    struct Case {
        uint8_t type;
        std::optional<uint8_t> sub;
        bool ok;
        const char* name;
        int code;
    } const cases[] = {
        {1, std::nullopt, true, "K6T", 0x0100}, {1, 1, true, "V9", 0x0101},    {1, 5, true, "K6T", 0x0105},
        {3, 2, true, "K40", 0x0302},            {4, std::nullopt, true, "R7", 0x0400}, {4, 1, true, "R7T", 0x0401},
        {8, 3, true, "W615", 0x0803},           {8, std::nullopt, true, "K52", 0x0800}, {11, std::nullopt, false, "", 0x0B00},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 256 + c.sub.value_or(0));
        sim->updateProfile([&](qvsim::SimProfile& s) {
            s.deviceType = c.type;
            s.subType = c.sub;
        });
        resetRecord();
        std::string name;
        EXPECT_EQ(p->getDeviceType(&name), c.ok);
        EXPECT_EQ(p->m_typeCode, c.code);
        if (c.ok) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(p->m_name, c.name);
        } else {
            expectRecord(false, -1, "error:unknow printer type!");
        }
    }
    // A silent printer: true, the type code kept, the name the caller's.
    inject("silence:40:5");
    resetRecord();
    std::string name = "given";
    EXPECT_TRUE(p->getDeviceType(&name));
    EXPECT_EQ(p->m_name, "given");
    EXPECT_EQ(p->m_typeCode, 0x0B00);
}

// The firmware version is read once and kept; a reconnect on an open port leaves the record and
// the port alone.
TEST_F(V2Settings, VersionCacheAndReconnect) {
    start([](qvsim::SimProfile& s) {
        s.firmware[0] = 4;
        s.firmware[1] = 1;
    });
    std::string version;
    ASSERT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(version, "4.01");
    ASSERT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(sent(0x40), 1u);
    sim->clearRecords();
    EXPECT_TRUE(p->connectPrinter("", kCom));
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(sim->frames().size(), 1u);  // the handshake on the port that stayed open
    EXPECT_TRUE(p->isPortOpen());
    EXPECT_TRUE(p->closePrinterConnect());
    EXPECT_TRUE(p->closePrinterConnect());
}
