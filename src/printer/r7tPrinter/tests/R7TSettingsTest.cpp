// Settings and queries of the R7T against the simulated printer: what is sent, what is refused
// before sending, and what the answers become.
#include <json/json.h>

#include "platform/TextCodec.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/r7tPrinter/tests/R7TBench.h"
#include "unit/log/tests/LogCapture.h"

// Each setting: the frames it sends (none for those refused or kept locally) and its record.
TEST_F(R7TBench, SettingFrames) {
    struct Case {
        const char* what;
        std::function<bool(CR7TPrinter&)> call;
        bool ok;
        std::vector<Bytes> frames;  // every frame the printer got
        int code;
        const char* text;
    } const cases[] = {
        {"label type 1", [](CR7TPrinter& q) { return q.setPrintLabelType(1); }, false, {}, -3,
         "no support by printer!"},
        {"label type 6", [](CR7TPrinter& q) { return q.setPrintLabelType(6); }, true,
         {{0x55, 0x55, 0x23, 0x01, 0x06, 0x24, 0xAA, 0xAA}}, 0, "no error!"},
        {"mode 2", [](CR7TPrinter& q) { return q.setPrintMode(2); }, true, {}, 0, "no error!"},
        {"mode 1", [](CR7TPrinter& q) { return q.setPrintMode(1); }, true,
         {{0x55, 0x55, 0x2C, 0x01, 0x01, 0x2C, 0xAA, 0xAA}}, 0, "no error!"},
        {"mode 3", [](CR7TPrinter& q) { return q.setPrintMode(3); }, false, {}, -3, "error nMode scope(1~2)!!"},
        {"density 9 as given", [](CR7TPrinter& q) { return q.setPrintDensity(9); }, false,
         {{0x55, 0x55, 0x21, 0x01, 0x09, 0x29, 0xAA, 0xAA}}, -2, "printer command busy!"},
        {"density 4", [](CR7TPrinter& q) { return q.setPrintDensity(4); }, true,
         {{0x55, 0x55, 0x21, 0x01, 0x04, 0x24, 0xAA, 0xAA}}, 0, "no error!"},
        {"language 3", [](CR7TPrinter& q) { return q.setPrinterLanguageType(3); }, false, {}, -3,
         "error setPrinterLanguageType scope(1~2)!!"},
        {"speed", [](CR7TPrinter& q) { return q.setPrintSpeed(2); }, false, {}, -3, "no support!"},
        {"cancel without an update", [](CR7TPrinter& q) { return q.cancleUpdateFirmware(); }, false, {}, 2,
         "no updateFirmware error!"},
    };
    startR7T();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        resetRecord();
        EXPECT_EQ(c.call(*p), c.ok);
        expectRecord(c.ok, c.code, c.text);
        std::vector<Bytes> got;
        for (const auto& f : sim->frames()) got.push_back(f.raw);
        EXPECT_EQ(got, c.frames);
    }
}

// A language answer that never comes is not asked again.
TEST_F(R7TBench, LanguageTimeOutIsTriedOnce) {
    startR7T();
    sim->inject(qvsim::SimFault::parse("silence:26:5").value());
    EXPECT_FALSE(p->setPrinterLanguageType(2));
    expectRecord(false, -1, "qvSetPrintLanguage timeout!");
    EXPECT_EQ(sent(0x26), 1u);
}

TEST_F(R7TBench, Queries) {
    startR7T([](qvsim::SimProfile& s) {
        s.firmware[0] = 2;
        s.firmware[1] = 0;
        s.capStatus = 1;
        s.paperStatus = 0;
        s.rfidStatus = 2;
        s.language = 1;
    });
    int mode = 0;
    EXPECT_TRUE(p->getPrintMode(&mode));
    EXPECT_EQ(mode, 2);
    int language = 0;
    EXPECT_TRUE(p->getPrinterLanguageType(&language));
    EXPECT_EQ(language, 1);
    std::string json;
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&json));
    Json::Value v;
    ASSERT_TRUE(Json::Reader().parse(json, v));
    EXPECT_EQ(v.getMemberNames(), std::vector<std::string>({"capStatus", "paperStatus", "rfidStatus"}));
    EXPECT_EQ(v["capStatus"], 1);
    EXPECT_EQ(v["paperStatus"], 0);
    EXPECT_EQ(v["rfidStatus"], 2);
    std::string sn;
    ASSERT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "123456789a");
    std::string mac;
    ASSERT_TRUE(p->getMacAddress(&mac));
    EXPECT_EQ(mac, "00:1a:2b:3c:4d:5e");
    sim->clearRecords();
    ASSERT_TRUE(p->getMacAddress(&mac));
    EXPECT_EQ(sent(0x40), 0u);  // cached
    std::string rfid;
    ASSERT_TRUE(p->getRfidPara(&rfid));
    Json::Value r;
    ASSERT_TRUE(Json::Reader().parse(rfid, r));
    EXPECT_EQ(r["parameter"]["usedNumber"], 120);
    EXPECT_FLOAT_EQ(p->getPrinterDpi(), 11.81f);
}

// Slots the R7T takes from the K40 and from the K40M5Q: no speed either way (nothing sent), the
// label type read with the K40's info line, the paper calibration with the K40M5Q's texts.
TEST_F(R7TBench, SlotsOfTheK40AndTheK40M5Q) {
    const auto logged = [](const LogCapture& log, const char* utf8) {
        return log.contains(platform::TextCodec::utf8ToGbk(utf8).value());
    };
    startR7T();
    LogCapture log;
    int speed = 0;
    EXPECT_FALSE(p->getPrintSpeed(&speed));
    expectRecord(false, -3, "no support!");
    resetRecord();
    int labelType = 0;
    EXPECT_TRUE(p->getPrintLabelType(&labelType));
    EXPECT_TRUE(logged(log, "获取纸张类型"));
    resetRecord();
    log.clear();
    EXPECT_TRUE(p->setPrintPaper(2));
    expectRecord(true, 0, "no error!");
    EXPECT_TRUE(logged(log, "纸张标定"));
    EXPECT_FALSE(log.contains("paper position"));
    EXPECT_EQ(sent(0x22), 0u);
    EXPECT_EQ(sent(0x8E), 1u);
}

// The R7T's rows are the K40M5Q's with its own flags and waits: a stop on an M5Q never reaches
// an R7T job, a refused page start is asked again after 100 ms (the M5Q's 700), the 200-row word
// is looked for ten times 500 ms apart, and every row record pauses 1 ms, however long.
TEST(R7TRows, TheK40M5QsWithItsOwnFlagsAndWaits) {
    const gen1::Params& r7t = CR7TPrinter::r7tParams();
    const gen1::Params& m5q = Ck40M5QPrinter::m5qParams();
    EXPECT_NE(r7t.flags, m5q.flags);
    EXPECT_EQ(r7t.pagePrint.refuseWaitMs, 100);
    EXPECT_EQ(m5q.pagePrint.refuseWaitMs, 700);
    EXPECT_EQ(r7t.blankWindowReads, 10);
    EXPECT_EQ(r7t.dataWindowReads, 10);
    EXPECT_EQ(r7t.dataWindowReadPauseMs, 500);
    EXPECT_EQ(m5q.dataWindowReads, 2);
    const int records[][2] = {{2, 0}, {0, 30}, {60000, 60000}};  // repeat, blank rows
    for (const auto& r : records) EXPECT_EQ(gen1::rowPauseMs(r7t, r[0], r[1]), 1) << r[0] << "/" << r[1];
    EXPECT_EQ(gen1::rowPauseMs(m5q, 2, 0), 3);
    EXPECT_EQ(r7t.pageDone, gen1::PageDoneLine::None);
    EXPECT_EQ(m5q.pageDone, gen1::PageDoneLine::M5QError);
}
