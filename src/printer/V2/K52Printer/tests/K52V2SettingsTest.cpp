// The second-generation K52's connection, settings and queries against the simulated family.
#include <functional>

#include <json/json.h>

#include "src/printer/V2/K52Printer/tests/K52V2Bench.h"

namespace {

class K52V2Settings : public K52V2Bench {};

Json::Value parsed(const std::string& text) {
    Json::Value v;
    Json::Reader().parse(text, v);
    return v;
}

}  // namespace

// A new connection reads the connection information five times: versions and head mode; a
// connect on the open port that answers the handshake asks nothing more.
TEST_F(K52V2Settings, ConnectionInformation) {
    m_model = "K52U";
    auto profile = *qvsim::SimProfile::find("K52U");
    profile.protocol = 2;
    profile.hardware[0] = 3;
    profile.hardware[1] = 1;
    profile.firmware[0] = 4;
    profile.firmware[1] = 10;
    profile.headMode = 2;
    answerAsAsked(profile);
    sim = std::make_unique<qvsim::SettledSim>(profile);
    ASSERT_TRUE(sim->start(kCom, std::getenv("QV_PORT_MAP")));
    p = std::make_unique<TestPrinterOf<K52V2Probe>>();
    resetRecord();
    ASSERT_TRUE(p->connectPrinter("", kCom));
    std::vector<Bytes> info;
    for (const auto& f : sim->frames(0xDC)) info.push_back(f.data);
    EXPECT_EQ(info, std::vector<Bytes>(5, Bytes{0x03}));
    EXPECT_EQ(p->headMode(), 2);
    sim->clearRecords();
    std::string hw, sw;
    EXPECT_TRUE(p->getPrinterHardwareVersion(&hw));
    EXPECT_TRUE(p->getSoftwareVersion(sw));
    EXPECT_EQ(hw, "3.01");
    EXPECT_EQ(sw, "4.10");
    EXPECT_TRUE(p->connectPrinter("", kCom));
    EXPECT_EQ(commandsSent(), (std::vector<uint8_t>{0xC1}));
}

// The four settings with their frames, ranges, refusals and failures. The data byte is the
// value; out-of-range values send nothing.
TEST_F(K52V2Settings, SettingsTable) {
    using Setter = std::function<bool(cK52V2&)>;
    const Setter density15 = [](cK52V2& k) { return k.setPrintDensity(15); };
    const Setter label5 = [](cK52V2& k) { return k.setPrintLabelType(5); };
    const Setter mode2 = [](cK52V2& k) { return k.setPrintMode(2); };
    const Setter material = [](cK52V2& k) { return k.setPrintMaterial(true, 0x7F); };
    const struct {
        const char* what;
        Setter set;
        const char* fault;   // null: none
        bool ok;
        int code;
        const char* text;
        Bytes frame;         // the frame each try sent; empty: nothing sent
        size_t tries;
        const char* console;  // a line on standard output, or null
    } cases[] = {
        {"density 15", density15, nullptr, true, 0, "no error!", {0x55, 0x55, 0x21, 0x01, 0x0F, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"density 1", [](cK52V2& k) { return k.setPrintDensity(1); }, nullptr, true, 0, "no error!",
         {0x55, 0x55, 0x21, 0x01, 0x01, 0x21, 0xAA, 0xAA}, 1, nullptr},
        {"density 0", [](cK52V2& k) { return k.setPrintDensity(0); }, nullptr, false, -3,
         "error setPrintDensity scope(1~15)!!", {}, 0, "error concentration scope!!"},
        {"density 16", [](cK52V2& k) { return k.setPrintDensity(16); }, nullptr, false, -3,
         "error setPrintDensity scope(1~15)!!", {}, 0, "error concentration scope!!"},
        {"density busy", density15, "refuse:21", false, -2, "printer command busy!",
         {0x55, 0x55, 0x21, 0x01, 0x0F, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"density not supported", density15, "nosupport:21", false, -3, "no support by printer!",
         {0x55, 0x55, 0x21, 0x01, 0x0F, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"density unanswered", density15, "silence:21:5", false, -1, "printer command timeout!",
         {0x55, 0x55, 0x21, 0x01, 0x0F, 0x2F, 0xAA, 0xAA}, 5, nullptr},
        {"label 5", label5, nullptr, true, 0, "no error!", {0x55, 0x55, 0x23, 0x01, 0x05, 0x27, 0xAA, 0xAA}, 1, nullptr},
        {"label 3", [](cK52V2& k) { return k.setPrintLabelType(3); }, nullptr, false, -3, "no support by printer!", {},
         0, nullptr},
        {"label busy", label5, "refuse:23", false, -2, "printer command busy!",
         {0x55, 0x55, 0x23, 0x01, 0x05, 0x27, 0xAA, 0xAA}, 1, nullptr},
        {"mode 2", mode2, nullptr, true, 0, "no error!", {0x55, 0x55, 0x2C, 0x01, 0x02, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"mode 3", [](cK52V2& k) { return k.setPrintMode(3); }, nullptr, false, -3, "error nMode scope(1~2)!!", {}, 0,
         "error nMode scope!!"},
        {"mode refused", mode2, "refuse:2C", false, -1, "printer command refuse!",
         {0x55, 0x55, 0x2C, 0x01, 0x02, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"mode not supported", mode2, "nosupport:2C", false, -3, "no support!",
         {0x55, 0x55, 0x2C, 0x01, 0x02, 0x2F, 0xAA, 0xAA}, 1, nullptr},
        {"material", material, nullptr, true, 0, "no error!", {0x55, 0x55, 0x2D, 0x01, 0x7F, 0x53, 0xAA, 0xAA}, 1,
         nullptr},
        {"material, flag off", [](cK52V2& k) { return k.setPrintMaterial(false, 0x7F); }, nullptr, true, 0,
         "no error!", {0x55, 0x55, 0x2D, 0x01, 0x7F, 0x53, 0xAA, 0xAA}, 1, nullptr},
        {"material beyond a byte", [](cK52V2& k) { return k.setPrintMaterial(true, 0x123); }, nullptr, false, -3,
         "error setPrintMaterial scope(0~255)!!", {}, 0, nullptr},
        {"material busy", material, "refuse:2D", false, -2, "printer command busy!",
         {0x55, 0x55, 0x2D, 0x01, 0x7F, 0x53, 0xAA, 0xAA}, 1, nullptr},
    };
    begin("K52U");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        if (c.fault) inject(c.fault);
        resetRecord();
        EXPECT_EQ(c.set(*p), c.ok);
        expectRecord(c.ok, c.code, c.text);
        const auto frames = sim->frames();
        ASSERT_EQ(frames.size(), c.tries);
        for (const auto& f : frames) EXPECT_EQ(f.raw, c.frame);
        if (c.console) {
            EXPECT_TRUE(consoleHas(c.console));
        }
        sim->clearFaults();
    }
}

// Answers of another command cost a try (the label type counts only 0x33, the material only
// 0x3D): five of them end with -1 "printer command timeout!".
TEST_F(K52V2Settings, ForeignAnswersCostATry) {
    begin("K52U");
    answerWith(0x23, 5, 0x23, {0});
    resetRecord();
    EXPECT_FALSE(p->setPrintLabelType(1));
    expectRecord(false, -1, "printer command timeout!");
    EXPECT_EQ(sent(0x23), 5u);
    sim->clearRecords();
    answerWith(0x2D, 1, 0x2E, {1});
    resetRecord();
    EXPECT_TRUE(p->setPrintMaterial(true, 3));
    EXPECT_EQ(sent(0x2D), 2u);
}

// With an error pending the exchange sends nothing and each setter puts its own -1 record in
// place of the pending one.
TEST_F(K52V2Settings, PendingErrorIsReplaced) {
    begin("K52U");
    const struct {
        std::function<bool(cK52V2&)> set;
        const char* text;
    } cases[] = {
        {[](cK52V2& k) { return k.setPrintDensity(3); }, "qvSetPrintConcentration disconnect!"},
        {[](cK52V2& k) { return k.setPrintLabelType(1); }, "printer disconnect!"},
        {[](cK52V2& k) { return k.setPrintMode(1); }, "qvSetPrintConcentration disconnect!"},
        {[](cK52V2& k) { return k.setPrintMaterial(false, 1); }, "printer disconnect!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LastError::set(false, 3, "Low voltage");
        EXPECT_FALSE(c.set(*p));
        expectRecord(false, -1, c.text);
    }
    EXPECT_TRUE(sim->frames().empty());
}

// Mode and density are read from the printer; a printer without the answer makes them fail.
TEST_F(K52V2Settings, ModeAndDensityQueries) {
    begin("K52", [](qvsim::SimProfile& s) {
        s.printMode = 2;
        s.density = 12;
    });
    int mode = 0, density = 0;
    EXPECT_TRUE(p->getPrintMode(&mode));
    EXPECT_TRUE(p->getPrintDensity(&density));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(density, 12);
    std::vector<Bytes> asked;
    for (const auto& f : sim->frames(0x40)) asked.push_back(f.data);
    EXPECT_EQ(asked, (std::vector<Bytes>{{14}, {1}}));
    inject("nosupport:40:2");
    mode = density = -1;
    resetRecord();
    EXPECT_FALSE(p->getPrintMode(&mode));
    EXPECT_FALSE(p->getPrintDensity(&density));
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(density, -1);
    answerWith(0x40, 1, 0x42, {5});  // another query's answer
    resetRecord();
    EXPECT_FALSE(p->getPrintMode(&mode));
    EXPECT_EQ(mode, -1);
}

// The status report comes from answer bytes 19-22; an answer whose byte 14 is 0 is asked again.
TEST_F(K52V2Settings, StatusReport) {
    begin("K52U", [](qvsim::SimProfile& s) {
        s.capStatus = 1;
        s.power = 66;
        s.paperStatus = 2;
        s.rfidStatus = 3;
    });
    std::string json;
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 1,\n\t\"paperStatus\" : 2,\n\t\"power\" : 66,\n\t\"rfidStatus\" : 3\n}\n");
    EXPECT_EQ(sent(0xDC), 1u);
    EXPECT_EQ(sim->frames(0xDC)[0].data, Bytes{0x01});
    sim->clearRecords();
    Bytes notReady(24, 9);
    notReady[10] = 0;
    answerWith(0xDC, 1, 0xDD, notReady);
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(sent(0xDC), 2u);
    const Json::Value v = parsed(json);
    EXPECT_EQ(v["capStatus"], 1);
    EXPECT_EQ(v["rfidStatus"], 3);
}

// The serial number (five bytes) is asked once; the model name follows the type code; the
// density scope stays the generation's 1 to 5; 11.81 dots per millimetre.
TEST_F(K52V2Settings, IdentityQueries) {
    begin("K52U", [](qvsim::SimProfile& s) { s.serial = {0x12, 0x34, 0x56, 0x78, 0x9A}; });
    std::string sn;
    EXPECT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "123456789a");
    EXPECT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "123456789a");
    EXPECT_EQ(sent(0x40), 1u);
    const struct {
        int code;
        const char* name;
    } names[] = {{2048, "K52"}, {2049, "K52"}, {2050, "K52U"}, {2051, "W615"}, {2052, "W615U"}, {0, "K52"}};
    for (const auto& n : names) {
        p->m_typeCode = n.code;
        EXPECT_EQ(p->getConnectPrinter(), n.name) << n.code;
    }
    std::string scope;
    ASSERT_TRUE(p->getDensityScope(&scope));
    const Json::Value v = parsed(scope);
    EXPECT_EQ(v["densityMin"], 1);
    EXPECT_EQ(v["densityMax"], 5);
    EXPECT_FLOAT_EQ(p->getPrinterDpi(), 11.81f);
}
