// Information requests through the dispatcher, the library's exports and a first-generation
// printer object, against the simulator's canned answers: the exact reply texts, and the failure
// values each request gives.
#include <cstdlib>
#include <cstring>

#include "SimServerFixture.h"
#include "platform/Console.h"
#include "server/PrinterInfoApi.h"
#include "tools/qvPrinterSim/SimFault.h"

namespace {

std::string ack(const std::string& api, const std::string& code, const std::string& info, const std::string& result) {
    return "{\"apiName\":\"" + api + "\",\"resultAck\":{\"errorCode\":" + code + ",\"info\":" + info +
           ",\"result\":" + result + "}}\n";
}

struct InfoCase {
    const char* api;
    std::string reply;
};

class InfoRequests : public SimServerFixture {};

TEST_F(InfoRequests, CannedAnswers) {
    // K6T profile: density 3, speed 2, label type 1, language 2, power-off 4, power 80, firmware
    // 4.01, hardware 1.05, serial 12 34 56 78 (four bytes before firmware 5), MAC 00:1a:2b:3c:4d:5e.
    const InfoCase cases[] = {
        {"getPower", ack("getPower", "0", "\"get power ok!\"", "80")},
        {"getPrintDensity", ack("getPrintDensity", "0", "3", "3")},
        {"getPrintLabelType", ack("getPrintLabelType", "0", "1", "1")},
        {"getPrintMode", ack("getPrintMode", "0", "\"getPrintMode ok!\"", "1")},
        {"getPrintSpeed", ack("getPrintSpeed", "0", "\"get speed ok!\"", "2")},
        {"getPrinterAutoShutDownTime", ack("getPrinterAutoShutDownTime", "0", "\"get auto shutdown time ok!\"", "4")},
        {"getPrinterLanguageType", ack("getPrinterLanguageType", "0", "\"get language type success!\"", "2")},
        {"getPrinterType", ack("getPrinterType", "0", "256", "256")},
        {"getDensityScope",
         ack("getDensityScope", "0", R"("{\n\t\"densityMax\" : 5,\n\t\"densityMin\" : 1\n}\n")", "true")},
        {"getSpeedScope", ack("getSpeedScope", "0", R"("{\n\t\"speedMax\" : 5,\n\t\"speedMin\" : 1\n}\n")", "true")},
        {"getPrinterHighLevelInfo",
         ack("getPrinterHighLevelInfo", "0", R"("{\n\t\"capStatus\" : 0,\n\t\"power\" : 80\n}\n")", "true")},
        {"getMacAddress", ack("getMacAddress", "0", "\"00:1A:2B:3C:4D:5E\"", "\"00:1A:2B:3C:4D:5E\"")},
        {"getPrinterSn", ack("getPrinterSn", "0", "\"get sn success!\"", "\"12345678\"")},
        {"getPrinterHardwareVersion", ack("getPrinterHardwareVersion", "0", "\"get hardware version success!\"", "\"1.05\"")},
        {"getPrinterSoftwareVersion", ack("getPrinterSoftwareVersion", "0", "\"get software version success!\"", "\"4.01\"")},
        // Not offered by the first generation: the "no support" record and the failure values.
        {"getPrinterTagID", ack("getPrinterTagID", "-3", "\"no support!\"", "-1")},
        {"getPrinterTimes", ack("getPrinterTimes", "-3", "\"no support!\"", "-1")},
        {"getConsumablesRfidInfo", ack("getConsumablesRfidInfo", "-3", "\"no support!\"", "-1")},
    };
    startPrinter();
    for (const InfoCase& c : cases) {
        EXPECT_EQ(request(std::string("{\"apiName\":\"") + c.api + "\"}"), c.reply) << c.api;
        EXPECT_TRUE(service.printerFree) << c.api;
    }
    EXPECT_TRUE(consoleHas("get printer getPrinterTagID error!"));
    EXPECT_TRUE(consoleHas("get printer getPrinterTimes error!"));
    EXPECT_TRUE(consoleHas("get printer Rfid Parameter error!"));
}

TEST_F(InfoRequests, FailureValuesWhenThePrinterDoesNotAnswer) {
    // A printer that answers the basic-information query with "no support". The firmware version
    // is read (and kept) first, so the getters that check it ask only their own question.
    const InfoCase cases[] = {
        {"getPower", ack("getPower", "-3", "\"no support!\"", "-1")},
        {"getPrintDensity", ack("getPrintDensity", "-1", "\"error:get Density!\"", "-1")},
        {"getPrintSpeed", ack("getPrintSpeed", "-3", "\"no support!\"", "-1")},
        {"getPrinterSn", ack("getPrinterSn", "-3", "\"no support!\"", "false")},
        {"getMacAddress", ack("getMacAddress", "-3", "\"no support!\"", "false")},
        {"getPrinterHardwareVersion", ack("getPrinterHardwareVersion", "-3", "\"no support!\"", "\"0.00\"")},
    };
    startPrinter();
    sim->inject(qvsim::SimFault::parse("nosupport:40:9").value());
    EXPECT_EQ(request(R"({"apiName":"getPrinterSoftwareVersion"})"),
              ack("getPrinterSoftwareVersion", "-3", "\"no support!\"", "\"0.00\""));
    sim->clearFaults();
    // An answer to another command in front of the version's is passed over: the version's own
    // answer is read (and kept).
    sim->inject(qvsim::SimFault::parse("stale:40:1:55559A01059EAAAA").value());
    EXPECT_EQ(request(R"({"apiName":"getPrinterSoftwareVersion"})"),
              ack("getPrinterSoftwareVersion", "0", "\"get software version success!\"", "\"4.01\""));
    sim->clearFaults();
    ASSERT_NE(request(R"({"apiName":"getPrinterSoftwareVersion"})").find("\"4.01\""), std::string::npos);
    for (const InfoCase& c : cases) {
        sim->inject(qvsim::SimFault::parse("nosupport:40:9").value());
        EXPECT_EQ(request(std::string("{\"apiName\":\"") + c.api + "\"}"), c.reply) << c.api;
        sim->clearFaults();
    }
    // A silent printer: the query's time-out.
    sim->inject(qvsim::SimFault::parse("silence:40:9").value());
    EXPECT_EQ(request(R"({"apiName":"getPrinterLanguageType"})"),
              ack("getPrinterLanguageType", "-1", "\"timeout!\"", "-1"));
}

TEST_F(InfoRequests, StatusReadFailsAndThePrinterIsGone) {
    startPrinter();
    unplug();
    const std::string r = request(R"({"apiName":"getPrinterHighLevelInfo"})");
    EXPECT_NE(r.find("\"result\":false"), std::string::npos) << r;
    EXPECT_EQ(r.find("\"errorCode\":0,"), std::string::npos) << r;
}

TEST_F(InfoRequests, StatusReadFailsButTheReconnectSucceeds) {
    startPrinter();
    // One silent status query: the library reconnects and answers the neutral report.
    sim->inject(qvsim::SimFault::parse("silence:dc:5").value());
    EXPECT_EQ(request(R"({"apiName":"getPrinterHighLevelInfo"})"),
              ack("getPrinterHighLevelInfo", "0", R"("{\n\t\"capStatus\" : 0,\n\t\"power\" : 0\n}\n")", "true"));
    EXPECT_GE(sent(0xC1), 1u);
}

}  // namespace

namespace {

// The consumable reader over a library whose record text the test chooses (the first generation
// has no consumable RFID).
struct RfidLibrary {
    static inline const char* text = nullptr;
    static inline PrintLastError record{true, 0, const_cast<char*>("no error!")};
};

class ConsumableReader : public ::testing::Test {
protected:
    void SetUp() override {
        service.sdk().getRfidPara = []() -> char* { return RfidLibrary::text ? strdup(RfidLibrary::text) : nullptr; };
        service.sdk().freeData = [](void* p) { std::free(p); };
        service.sdk().getPrintLastError = [] { return &RfidLibrary::record; };
        platform::Console::setSink([this](const std::string& line) { console += line; });
    }
    void TearDown() override { platform::Console::setSink(nullptr); }
    std::string read(const char* text) {
        RfidLibrary::text = text;
        return PrinterInfoApi::getConsumablesRfidInfoApi(service);
    }
    cQvPrinterService service;
    std::string console;
};

TEST_F(ConsumableReader, RecordMembersBecomeReplyMembers) {
    EXPECT_EQ(read(R"({"parameter":{"UUID":"E2801160","barcode":"69012345","batchNumber":"B7","qestrictionNumber":50,"usedNumber":12,"paperType":"40x30"}})"),
              "{\"apiName\":\"getConsumablesRfidInfo\",\"resultAck\":{\"RFID_ALL_PAPER_METRES\":50,"
              "\"RFID_BARCODE\":\"69012345\",\"RFID_BATCH_SERIAL_NUMBER\":\"B7\",\"RFID_CONSUMABLES_TYPE\":\"40x30\","
              "\"RFID_USED_PAPER_METRES\":12,\"RFID_UUID\":\"E2801160\",\"errorCode\":0,"
              "\"info\":\"get rfid information success!\",\"result\":0}}\n");
    // Missing members, null ones and members of another type read as empty texts and zeros.
    EXPECT_EQ(read(R"({"parameter":{"UUID":{"a":1},"barcode":null,"qestrictionNumber":"50","usedNumber":2.5,"paperType":7}})"),
              "{\"apiName\":\"getConsumablesRfidInfo\",\"resultAck\":{\"RFID_ALL_PAPER_METRES\":0,"
              "\"RFID_BARCODE\":\"\",\"RFID_BATCH_SERIAL_NUMBER\":\"\",\"RFID_CONSUMABLES_TYPE\":\"\","
              "\"RFID_USED_PAPER_METRES\":0,\"RFID_UUID\":\"\",\"errorCode\":0,"
              "\"info\":\"get rfid information success!\",\"result\":0}}\n");
    EXPECT_NE(read(R"({"parameter":[1,2]})").find("\"RFID_UUID\":\"\""), std::string::npos);
    EXPECT_TRUE(console.empty());
}

TEST_F(ConsumableReader, TextThatDoesNotParse) {
    const std::string failed =
        "{\"apiName\":\"getConsumablesRfidInfo\",\"resultAck\":{\"errorCode\":0,\"info\":\"no error!\",\"result\":-1}}\n";
    EXPECT_EQ(read("{\"parameter\":"), failed);
    EXPECT_NE(console.find("->cQvPrinterService::getConsumablesRfidInfoApi====line:"), std::string::npos);
    EXPECT_NE(console.find(", parse json error\xEF\xBC\x81\n"), std::string::npos);
    // A root that is no object is no record either.
    EXPECT_EQ(read("[1]"), failed);
    EXPECT_EQ(read(nullptr).find("RFID_"), std::string::npos);
}

}  // namespace
