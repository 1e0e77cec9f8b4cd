// The third generation's identity, status and label-roll queries against the simulated printer.
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/V3/tests/SimV3.h"

namespace {

class Queries : public SimV3 {};

}  // namespace

TEST_F(Queries, Identity) {
    struct Case {
        uint8_t hardware[2];
        const char* version;
    } const cases[] = {{{1, 5}, "1.05"}, {{2, 10}, "2.10"}};
    for (const auto& c : cases) {
        start([&](qvsim::SimProfile& s) { s.hardware[0] = c.hardware[0], s.hardware[1] = c.hardware[1]; });
        std::string text;
        EXPECT_TRUE(p->getPrinterSn(&text));
        EXPECT_EQ(text, "123456789a");
        EXPECT_TRUE(p->getPrinterHardwareVersion(&text));
        EXPECT_EQ(text, c.version);
        EXPECT_TRUE(p->getMacAddress(&text));
        EXPECT_EQ(text, "00:1a:2b:3c:4d:5e");
    }
    // The hardware version and the MAC address are asked once; the serial number every time.
    sim->clearRecords();
    std::string text;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(p->getPrinterSn(&text));
        EXPECT_TRUE(p->getPrinterHardwareVersion(&text));
        EXPECT_TRUE(p->getMacAddress(&text));
    }
    EXPECT_EQ(sent(0x40), 2u);
}

// The report in the JSON library's styled form; a power reading of 0 is asked twice.
TEST_F(Queries, StatusReport) {
    start([](qvsim::SimProfile& s) {
        s.capStatus = 1;
        s.paperStatus = 1;
        s.rfidStatus = 2;
    });
    std::string json;
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 1,\n\t\"paperStatus\" : 1,\n\t\"power\" : 80,\n\t\"rfidStatus\" : 2\n}\n");
    EXPECT_EQ(sent(0xDC), 1u);
    sim->updateProfile([](qvsim::SimProfile& s) { s.power = 0; });
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 1,\n\t\"paperStatus\" : 1,\n\t\"power\" : 0,\n\t\"rfidStatus\" : 2\n}\n");
    EXPECT_EQ(sent(0xDC), 3u);
}

TEST_F(Queries, LabelRoll) {
    start();
    std::string json;
    // Two tag records, then the end of the list.
    EXPECT_TRUE(p->getPrinterTagID(&json));
    EXPECT_EQ(json,
              "{\"IdNumber\":2,\"parameter\":[{\"UUID\":\"1011121314151617\",\"qestrictionNumber\":1001,"
              "\"usedNumber\":10},{\"UUID\":\"2021222324252627\",\"qestrictionNumber\":1002,\"usedNumber\":20}]}\n");
    EXPECT_EQ(sent(0x52), 3u);
    EXPECT_TRUE(p->getPrinterTimes(&json));
    EXPECT_EQ(json, "{\"parameter\":{\"qestrictionNumber\":500,\"usedNumber\":12}}\n");
    EXPECT_TRUE(p->getRfidPara(&json));
    EXPECT_EQ(json,
              "{\"parameter\":{\"UUID\":\"0123456789abcdef\",\"barcode\":\"BC123\",\"batchNumber\":\"LOT7\","
              "\"paperType\":\"3\",\"qestrictionNumber\":500,\"usedNumber\":12}}\n");

    // The end first: no records. A refused RFID record against one the printer does not know.
    sim->updateProfile([](qvsim::SimProfile& s) {
        s.tagRecords = 0;
        s.rfidRecord = qvsim::SimProfile::RfidRecord::Refused;
    });
    EXPECT_TRUE(p->getPrinterTagID(&json));
    EXPECT_EQ(json, "{\"IdNumber\":0}\n");
    EXPECT_FALSE(p->getRfidPara(&json));
    expectRecord(false, -1, "getRfidParameter printer command refuse!");
    sim->updateProfile([](qvsim::SimProfile& s) { s.rfidRecord = qvsim::SimProfile::RfidRecord::Unsupported; });
    resetRecord();
    EXPECT_FALSE(p->getRfidPara(&json));
    expectRecord(false, -3, "no support!");
}

// A silent printer ends every query within its tries, with its record; the usage counters are
// those of no answer.
TEST_F(Queries, SilentPrinter) {
    start();
    platform::Clock::setTimeScale(0.05);
    sim->inject(*qvsim::SimFault::parse("silence:any:1000000"));
    resetRecord();
    std::string counters;
    EXPECT_TRUE(p->getPrinterTimes(&counters));
    EXPECT_EQ(counters, makePrinterTimesJson({}));  // the document of no bytes
    expectRecord(true, 0, "no error!");
    struct Case {
        const char* what;
        std::function<bool(std::string*)> call;
        int code;
        const char* text;
    } const cases[] = {
        {"rfid", [&](std::string* j) { return p->getRfidPara(j); }, -1, "getRfidParameter printer command timeout!"},
        {"status", [&](std::string* j) { return p->getPrinterHighLevelInfo(j); }, -1,
         "qvSetPrinterHighLevelInfo timeout!"},
        {"serial number", [&](std::string* j) { return p->getPrinterSn(j); }, -1, "timeout!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetRecord();
        std::string json = "untouched";
        EXPECT_FALSE(c.call(&json));
        EXPECT_EQ(json, "untouched");
        expectRecord(false, c.code, c.text);
    }
}

// The model classes: the K40 has no language; the K6T reports cover and power one byte earlier;
// the K805 is the base class.
TEST_F(Queries, ModelClasses) {
    start<cK40V3>();
    int language = 7;
    EXPECT_FALSE(p->setPrinterLanguageType(1));
    expectRecord(false, -3, "no support!");
    resetRecord();
    EXPECT_FALSE(p->getPrinterLanguageType(&language));
    expectRecord(false, -3, "no support!");
    EXPECT_EQ(language, 7);
    EXPECT_TRUE(sim->frames().empty());

    start<cK6tV3>([](qvsim::SimProfile& s) { s.capStatus = 1; }, "K6T");
    std::string json;
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 1,\n\t\"power\" : 80\n}\n");

    start<cK805V3>({}, "K805");
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 0,\n\t\"paperStatus\" : 0,\n\t\"power\" : 80,\n\t\"rfidStatus\" : 0\n}\n");
    EXPECT_TRUE(p->setPrinterLanguageType(2));
    const Bytes page = makeV3Page(60, 64);
    ASSERT_TRUE(p->startJob(0, 1));
    EXPECT_EQ(printPage(page, 60, 64, 1, 2), 2);
    expectRecord(true, 0, "no error!");
}
