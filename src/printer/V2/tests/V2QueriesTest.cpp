// What second-generation printers report: the basic getters with their caches and records, the
// status reports of the base and the K40, and the consumable queries.
#include <json/json.h>

#include <functional>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/tests/V2Bench.h"

using qvsim::Bytes;

namespace {

class V2Queries : public V2Bench {};

Bytes frame(uint8_t command, const Bytes& data) { return qvsim::SimFrame::build(command, data); }

std::string hex(const Bytes& b) {
    std::string out;
    char h[3];
    for (uint8_t x : b) std::snprintf(h, sizeof h, "%02X", x), out += h;
    return out;
}

}  // namespace

// Each getter reads its own answer; another command's answer, or no answer, is a failure with a
// record the client can read.
TEST_F(V2Queries, BasicGetters) {
    struct Case {
        const char* what;
        std::function<bool(cPrinterV2&, int*)> get;
        int expected;
        const char* foreignText;  // record for an answer of another command; null: any answer taken
        const char* silentText;   // record after five unanswered queries
    } const cases[] = {
        {"density", [](cPrinterV2& q, int* v) { return q.getPrintDensity(v); }, 3, "error:get Density!",
         "error:get Density!"},
        {"speed", [](cPrinterV2& q, int* v) { return q.getPrintSpeed(v); }, 2, "error:get Speed!", "timeout!"},
        {"label type", [](cPrinterV2& q, int* v) { return q.getPrintLabelType(v); }, 1, "error:get LabelType!",
         "timeout!"},
        {"language", [](cPrinterV2& q, int* v) { return q.getPrinterLanguageType(v); }, 2, nullptr, "timeout!"},
        {"power-off", [](cPrinterV2& q, int* v) { return q.getPrinterAutoShutDownTime(v); }, 4,
         "error:get AutoShutDownTime!", "timeout!"},
        {"power", [](cPrinterV2& q, int* v) { return q.getPower(v); }, 80, "error:get Power!", "timeout!"},
    };
    start();
    const std::string foreign = hex(frame(0x4E, {0x07}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFaults();
        resetRecord();
        int v = -1;
        EXPECT_TRUE(c.get(*p, &v));
        EXPECT_EQ(v, c.expected);
        // An answer of another command in front of the right one is passed over, also by the
        // language, which once took any answer.
        inject(("stale:40:1:" + foreign).c_str());
        resetRecord();
        v = -1;
        EXPECT_TRUE(c.get(*p, &v));
        EXPECT_EQ(v, c.expected);
        sim->clearFaults();
        inject("silence:40:5");
        resetRecord();
        EXPECT_FALSE(c.get(*p, &v));
        expectRecord(false, -1, c.silentText);
    }
}

// Identity texts: hardware version, MAC and the models' five-byte serial number are asked once
// per object; the base's four-byte serial number every time.
TEST_F(V2Queries, IdentityTextsAndCaches) {
    start([](qvsim::SimProfile& s) {
        s.mac = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
        s.serial = {0x01, 0x02, 0x03, 0x04, 0x05};
        s.hardware[0] = 1;
        s.hardware[1] = 5;
    });
    struct Case {
        const char* what;
        std::function<bool(std::string*)> get;
        const char* expected;
        size_t queriesForTwo;
    };
    auto run = [&](const Case& c) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        std::string a, b;
        EXPECT_TRUE(c.get(&a));
        EXPECT_TRUE(c.get(&b));
        EXPECT_EQ(a, c.expected);
        EXPECT_EQ(b, c.expected);
        EXPECT_EQ(sent(0x40), c.queriesForTwo);
    };
    run({"mac", [&](std::string* t) { return p->getMacAddress(t); }, "0a:1b:2c:3d:4e:5f", 1});
    run({"hardware", [&](std::string* t) { return p->getPrinterHardwareVersion(t); }, "1.05", 1});
    run({"K6T serial", [&](std::string* t) { return p->getPrinterSn(t); }, "0102030405", 1});
    auto plain = connectAs<cPrinterV2>();
    run({"base serial", [&](std::string* t) { return plain->getPrinterSn(t); }, "01020304", 2});
    auto k40 = connectAs<cK40V2>();
    run({"K40 serial", [&](std::string* t) { return k40->getPrinterSn(t); }, "0102030405", 1});
    // Another command's answer in front of the MAC query's is passed over.
    auto fresh = connectAs<cPrinterV2>();
    inject(("stale:40:1:" + hex(frame(0x4E, {0x07}))).c_str());
    std::string mac;
    EXPECT_TRUE(fresh->getMacAddress(&mac));
    EXPECT_EQ(mac, "0a:1b:2c:3d:4e:5f");
}

// The status report: the base reads data bytes 8 and 9, the K40 bytes 9 to 12; a power of 0 is
// asked once more.
TEST_F(V2Queries, StatusReports) {
    start([](qvsim::SimProfile& s) {
        s.capStatus = 1;
        s.power = 0;
    });
    std::string doc;
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&doc));
    EXPECT_EQ(doc, "{\n\t\"capStatus\" : 1,\n\t\"power\" : 0\n}\n");
    EXPECT_EQ(sent(0xDC), 2u);
    sim->updateProfile([](qvsim::SimProfile& s) { s.power = 60; });
    sim->clearRecords();
    ASSERT_TRUE(p->getPrinterHighLevelInfo(&doc));
    EXPECT_EQ(parse(doc)["power"].asInt(), 60);
    EXPECT_EQ(sent(0xDC), 1u);

    start(
        [](qvsim::SimProfile& s) {
            s.capStatus = 0;
            s.power = 3;
            s.paperStatus = 1;
            s.rfidStatus = 0;
        },
        "K40");
    auto k40 = connectAs<cK40V2>();
    ASSERT_TRUE(k40->getPrinterHighLevelInfo(&doc));
    EXPECT_EQ(doc, "{\n\t\"capStatus\" : 0,\n\t\"paperStatus\" : 1,\n\t\"power\" : 3,\n\t\"rfidStatus\" : 0\n}\n");
    EXPECT_EQ(sent(0xDC), 1u);
    sim->updateProfile([](qvsim::SimProfile& s) { s.power = 0; });
    sim->clearRecords();
    ASSERT_TRUE(k40->getPrinterHighLevelInfo(&doc));
    EXPECT_EQ(sent(0xDC), 2u);
}

// Tag ids: one record per 0x62 answer, up to ten; 0x63 ends them; a silent printer gives an
// empty document; no support and a lost port are failures.
TEST_F(V2Queries, TagIds) {
    start([&](qvsim::SimProfile& s) { s.tagRecords = 12; });
    std::string doc;
    ASSERT_TRUE(p->getPrinterTagID(&doc));
    EXPECT_EQ(parse(doc)["IdNumber"].asInt(), 10);
    EXPECT_EQ(sent(0x52), 10u);

    sim->updateProfile([&](qvsim::SimProfile& s) { s.tagRecords = 3; });
    sim->clearRecords();
    ASSERT_TRUE(p->getPrinterTagID(&doc));  // the previous collection left the printer at record 11
    ASSERT_TRUE(p->getPrinterTagID(&doc));
    EXPECT_EQ(parse(doc)["IdNumber"].asInt(), 3);

    // A record whose bytes hold AA AA (a frame tail's bytes) is read whole.
    sim->updateProfile([&](qvsim::SimProfile& s) { s.tagRecords = 1; });
    inject(("stale:52:1:" + hex(frame(0x62, {1, 2, 3, 0xAA, 0xAA, 6, 7, 8, 0, 50, 0, 7}))).c_str());
    ASSERT_TRUE(p->getPrinterTagID(&doc));
    EXPECT_EQ(parse(doc)["IdNumber"].asInt(), 1) << doc;
    EXPECT_EQ(parse(doc)["parameter"][0]["qestrictionNumber"].asInt(), 50) << doc;
    EXPECT_EQ(parse(doc)["parameter"][0]["usedNumber"].asInt(), 7) << doc;
    sim->clearFaults();

    inject("silence:52:10");
    ASSERT_TRUE(p->getPrinterTagID(&doc));
    EXPECT_EQ(parse(doc)["IdNumber"].asInt(), 0);
    sim->clearFaults();
    inject("nosupport:52:1");
    resetRecord();
    EXPECT_FALSE(p->getPrinterTagID(&doc));
    expectRecord(false, -3, "no support!");
    sim->clearFaults();

    // The printer's error frame (no paper) ends the collection with the printer's own status.
    inject("error:52:1:2");
    resetRecord();
    EXPECT_FALSE(p->getPrinterTagID(&doc));
    expectRecord(false, 2, "No paper");
    sim->clearFaults();

    // A lost port: the exchange's own record stands; no further tries are made over it.
    sim->stop();
    resetRecord();
    EXPECT_FALSE(p->getPrinterTagID(&doc));
    expectRecord(false, 23, "printer disconnect!");
}

// Usage counters and the RFID record, including answers that refuse, do not come, or claim
// more bytes than they carry.
TEST_F(V2Queries, CountersAndRfidRecord) {
    start([&](qvsim::SimProfile& s) {
        s.counterLimit = 50;
        s.counterUsed = 7;
    });
    std::string doc;
    ASSERT_TRUE(p->getPrinterTimes(&doc));
    EXPECT_EQ(parse(doc)["parameter"]["qestrictionNumber"].asInt(), 50);
    EXPECT_EQ(parse(doc)["parameter"]["usedNumber"].asInt(), 7);
    ASSERT_TRUE(p->getRfidPara(&doc));
    EXPECT_EQ(parse(doc)["parameter"]["qestrictionNumber"].asInt(), 50) << doc;
    EXPECT_EQ(parse(doc)["parameter"]["barcode"].asString(), "BC123") << doc;

    // Records whose inner lengths run past their own data, with the real answer right behind
    // them: the fields end where the data ends, never in the check byte, the tail or the next frame.
    const std::string barcodePastTheData = hex(frame(0x2A, {1, 2, 3, 4, 5, 6, 7, 8, 200, 'A'}));
    const std::string batchPastTheData = hex(frame(0x2A, {1, 2, 3, 4, 5, 6, 7, 8, 1, 'A', 9, 'L', 'O'}));
    struct Case {
        const char* what;
        std::string fault;
        bool ok;
        int code;
        const char* text;
        const char* barcode = nullptr;  // ok rows
        const char* batch = nullptr;
    } const cases[] = {
        {"refusal", "stale:1a:1:" + hex(frame(0x2A, {0x00})), false, -1, "getRfidParameter printer command refuse!"},
        {"refusal as no-support frame", "stale:1a:1:" + hex(frame(0x00, {0x00})), false, -1,
         "getRfidParameter printer command refuse!"},
        {"no support", "nosupport:1a:1", false, -3, "no support!"},
        {"silent", "silence:1a:5", false, -1, "getRfidParameter printer command timeout!"},
        {"barcode length past the data", "stale:1a:1:" + barcodePastTheData, true, 0, "no error!", "A", ""},
        {"batch length past the data", "stale:1a:1:" + batchPastTheData, true, 0, "no error!", "A", "LO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFaults();
        inject(c.fault.c_str());
        resetRecord();
        doc.clear();
        EXPECT_EQ(p->getRfidPara(&doc), c.ok);
        expectRecord(c.ok, c.code, c.text);
        if (c.ok) {
            const Json::Value v = parse(doc)["parameter"];
            EXPECT_EQ(v["UUID"].asString(), "0102030405060708");
            EXPECT_EQ(v["barcode"].asString(), c.barcode) << doc;
            EXPECT_EQ(v["batchNumber"].asString(), c.batch) << doc;
            EXPECT_EQ(v["qestrictionNumber"].asInt(), 0) << doc;
            EXPECT_EQ(v["paperType"].asString(), "") << doc;
        }
    }
    sim->clearFaults();
    inject("silence:54:1");
    resetRecord();
    ASSERT_TRUE(p->getPrinterTimes(&doc));  // a silent printer: a document from no bytes
    EXPECT_EQ(parse(doc)["parameter"]["qestrictionNumber"].asInt(), 0);
    sim->stop();
    resetRecord();
    EXPECT_FALSE(p->getPrinterTimes(&doc));
    expectRecord(false, -1, "getPrinterTimes printer disconnect!");
}

// Answers longer than the port's read size arrive in several reads: the RFID record is read to
// its end, not cut where the first read stopped.
TEST_F(V2Queries, LongRfidRecordIsReadWhole) {
    start();
    const std::string barcode(150, 'B');
    Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, static_cast<uint8_t>(barcode.size())};
    data.insert(data.end(), barcode.begin(), barcode.end());
    data.insert(data.end(), {2, 'L', 'O', 0x01, 0x2C, 0x00, 0x07, 3});
    inject(("stale:1a:1:" + hex(frame(0x2A, data))).c_str());
    resetRecord();
    std::string doc;
    ASSERT_TRUE(p->getRfidPara(&doc));
    const Json::Value v = parse(doc)["parameter"];
    EXPECT_EQ(v["barcode"].asString(), barcode) << doc;
    EXPECT_EQ(v["batchNumber"].asString(), "LO") << doc;
    EXPECT_EQ(v["qestrictionNumber"].asInt(), 300) << doc;
    EXPECT_EQ(v["usedNumber"].asInt(), 7) << doc;
}
