// The second-generation R7's connection, settings and queries.
#include "src/printer/V2/R7Printer/tests/R7V2Bench.h"

using qvsim::Bytes;

namespace {

class R7V2Settings : public R7V2Bench {};

struct Setting {
    const char* what;
    std::function<bool(cR7V2&)> call;
    bool result;
    Bytes frame;  // the one frame sent (command and data), empty: none
    int code;
    const char* text;
};

}  // namespace

// The values each setting takes, sends or refuses before sending.
TEST_F(R7V2Settings, ValuesSentOrRefused) {
    const Setting cases[] = {
        {"density 300 as its low byte", [](cR7V2& q) { return q.setPrintDensity(300); }, true, {0x21, 0x2C}, 0,
         "no error!"},
        {"density -1", [](cR7V2& q) { return q.setPrintDensity(-1); }, true, {0x21, 0xFF}, 0, "no error!"},
        {"label type 6", [](cR7V2& q) { return q.setPrintLabelType(6); }, true, {0x23, 0x06}, 0, "no error!"},
        {"label type 5", [](cR7V2& q) { return q.setPrintLabelType(5); }, false, {}, -3, "no support by printer!"},
        {"mode 2 needs no frame", [](cR7V2& q) { return q.setPrintMode(2); }, true, {}, 0, "no error!"},
        {"mode 1", [](cR7V2& q) { return q.setPrintMode(1); }, true, {0x2C, 0x01}, 0, "no error!"},
        {"mode 3", [](cR7V2& q) { return q.setPrintMode(3); }, false, {}, -3, "error nMode scope(1~2)!!"},
    };
    startR7();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        resetRecord();
        EXPECT_EQ(c.call(*p), c.result);
        expectRecord(c.result, c.code, c.text);
        const auto frames = sim->frames();
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty());
            continue;
        }
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].command, c.frame[0]);
        EXPECT_EQ(frames[0].data, Bytes(c.frame.begin() + 1, c.frame.end()));
    }
    EXPECT_TRUE(consoleHas("error nMode scope!!"));
}

// A refusal ends a setting at once with its record; a pending error stops it before sending.
TEST_F(R7V2Settings, RefusalAndPendingError) {
    const Setting cases[] = {
        {"density", [](cR7V2& q) { return q.setPrintDensity(3); }, false, {0x21}, -2, "printer command busy!"},
        {"label type", [](cR7V2& q) { return q.setPrintLabelType(6); }, false, {0x23}, -2, "printer command busy!"},
        {"mode", [](cR7V2& q) { return q.setPrintMode(1); }, false, {0x2C}, -1, "printer command refuse!"},
    };
    startR7();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        inject((std::string("refuse:") + (c.frame[0] == 0x21 ? "21" : c.frame[0] == 0x23 ? "23" : "2C")).c_str());
        resetRecord();
        EXPECT_FALSE(c.call(*p));
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sim->frames().size(), 1u);  // no second try
        sim->clearFaults();

        sim->clearRecords();
        LastError::set(false, 22, "pending");
        EXPECT_FALSE(c.call(*p));
        expectRecord(false, 22, "pending");
        EXPECT_TRUE(sim->frames().empty());
    }
}

// The status report carries cover, paper and RFID and no power; the serial number is asked once;
// mode and resolution are fixed; a cancel without an update is refused.
TEST_F(R7V2Settings, Queries) {
    startR7([](qvsim::SimProfile& s) {
        s.capStatus = 0;
        s.paperStatus = 1;
        s.rfidStatus = 2;
        s.serial = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    });
    std::string report;
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&report));
    EXPECT_EQ(report, "{\n\t\"capStatus\" : 0,\n\t\"paperStatus\" : 1,\n\t\"rfidStatus\" : 2\n}\n");

    std::string sn;
    ASSERT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "0a0b0c0d0e");
    sim->clearRecords();
    sn.clear();
    ASSERT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "0a0b0c0d0e");
    EXPECT_EQ(sent(0x40), 0u);

    int mode = 0;
    EXPECT_TRUE(p->getPrintMode(&mode));
    EXPECT_EQ(mode, 2);
    EXPECT_FLOAT_EQ(p->getPrinterDpi(), 11.81f);
    resetRecord();
    EXPECT_FALSE(p->cancleUpdateFirmware());
    expectRecord(false, 2, "no updateFirmware error!");
}

// A new connection reads the connection information: versions and head mode.
TEST_F(R7V2Settings, ConnectReadsTheConnectionInformation) {
    start(
        [](qvsim::SimProfile& s) {
            s.firmware[0] = 2;
            s.firmware[1] = 7;
            s.headMode = 2;
        },
        "R7");
    EXPECT_EQ(p->m_headMode, 2);
    std::string version;
    sim->clearRecords();
    ASSERT_TRUE(p->getSoftwareVersion(version));
    EXPECT_EQ(version, "2.07");
    EXPECT_EQ(sent(0x40), 0u);  // cached from the connection information
}
