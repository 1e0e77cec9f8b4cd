// The K52 queries against the simulated K52U: basic-information getters, serial number, status
// report, tag records and the RFID consumable record, with foreign, short and lying answers.
#include <json/json.h>

#include <functional>

#include "src/printer/k52Printer/tests/K52Bench.h"

namespace {

using Getter = std::function<bool(Ck52Printer&, int*)>;

const Getter kDensity = [](Ck52Printer& k, int* v) { return k.getPrintDensity(v); };
const Getter kLabelType = [](Ck52Printer& k, int* v) { return k.getPrintLabelType(v); };
const Getter kMode = [](Ck52Printer& k, int* v) { return k.getPrintMode(v); };
const Getter kPowerOff = [](Ck52Printer& k, int* v) { return k.getPrinterAutoShutDownTime(v); };
const Getter kLanguage = [](Ck52Printer& k, int* v) { return k.getPrinterLanguageType(v); };

}  // namespace

// Each getter asks its information type and takes the first data byte of its own answer.
TEST_F(K52Bench, BasicInformationGetters) {
    start([](qvsim::SimProfile& s) {
        s.density = 4;
        s.labelType = 5;
        s.printMode = 2;
        s.autoOff = 3;
        s.language = 1;
    });
    const struct {
        const char* what;
        Getter get;
        uint8_t type;
        int value;
    } cases[] = {
        {"density", kDensity, 1, 4},  {"label type", kLabelType, 3, 5}, {"mode", kMode, 14, 2},
        {"power-off", kPowerOff, 7, 3}, {"language", kLanguage, 6, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        resetRecord();
        int v = -1;
        EXPECT_TRUE(c.get(*p, &v));
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(sent(0x40), 1u);
        EXPECT_EQ(lastData(0x40), (Bytes{c.type}));
        expectRecord(true, 0, "no error!");
    }
}

// Answers of another command are no answer, for the language too: the value stays and the
// record is the query's time-out, as a silent printer's is.
TEST_F(K52Bench, ForeignAndMissingAnswers) {
    start();
    const struct {
        const char* what;
        Getter get;
        const char* fault;
        bool ok;
        int value;  // what the out value holds afterwards (99 untouched)
        int code;
        const char* text;
    } cases[] = {
        // Every try answered by another command: no answer at all, the value untouched.
        {"density answered 0x42", kDensity, "answer:40:5:555542010340AAAA", false, 99, -1, "timeout!"},
        {"label type answered 0x41", kLabelType, "answer:40:5:555541010343AAAA", false, 99, -1, "timeout!"},
        {"mode answered 0x41", kMode, "answer:40:5:555541010343AAAA", false, 99, -1, "timeout!"},
        {"power-off answered 0x41", kPowerOff, "answer:40:5:555541010343AAAA", false, 99, -1, "timeout!"},
        {"language answered 0x42", kLanguage, "answer:40:5:555542010744AAAA", false, 99, -1, "timeout!"},
        {"density silent", kDensity, "silence:40:5", false, 99, -1, "timeout!"},
        {"mode no support", kMode, "nosupport:40:1", false, 99, -3, "no support!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFaults();
        inject(c.fault);
        resetRecord();
        int v = 99;
        EXPECT_EQ(c.get(*p, &v), c.ok);
        EXPECT_EQ(v, c.value);
        expectRecord(c.ok, c.code, c.text);
    }
}

// Five serial bytes as ten lower-case digits, read once and then answered from the cache, even
// with the printer gone.
TEST_F(K52Bench, SerialNumberIsReadOnce) {
    start([](qvsim::SimProfile& s) { s.serial = {0x01, 0xAB, 0x00, 0xFF, 0x10}; });
    std::string sn = "untouched";
    inject("answer:40:5:55554C05010203040548AAAA");  // another command's answer to every try
    EXPECT_FALSE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "untouched");
    expectRecord(false, -1, "timeout!");
    sim->clearFaults();
    resetRecord();
    EXPECT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "01ab00ff10");
    EXPECT_EQ(lastData(0x40), (Bytes{11}));
    sim->stop();
    sn.clear();
    EXPECT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "01ab00ff10");
}

// The status report from the 24-byte answer: cover, power, paper and RFID from data 15-18, asked
// once more while the answer's ready byte (data 10) is 0, tab-indented in key order.
TEST_F(K52Bench, StatusReport) {
    start([](qvsim::SimProfile& s) {
        s.capStatus = 1;
        s.power = 77;
        s.paperStatus = 2;
        s.rfidStatus = 3;
    });
    const std::string expected =
        "{\n\t\"capStatus\" : 1,\n\t\"paperStatus\" : 2,\n\t\"power\" : 77,\n\t\"rfidStatus\" : 3\n}\n";
    std::string json;
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, expected);
    EXPECT_EQ(sent(0xDC), 1u);
    EXPECT_EQ(lastData(0xDC), (Bytes{1}));
    // Not ready: exactly one more request, whose answer is taken as it is.
    sim->updateProfile([](qvsim::SimProfile& s) { s.reportReady = 0; });
    sim->clearRecords();
    json.clear();
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, expected);
    EXPECT_EQ(sent(0xDC), 2u);
    // A silent printer: the status query's record after its ten tries; the text stays.
    inject("silence:dc:10");
    sim->clearRecords();
    resetRecord();
    json = "kept";
    EXPECT_FALSE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "kept");
    expectRecord(false, -1, "qvSetPrinterHighLevelInfo timeout!");
    EXPECT_EQ(sent(0xDC), 10u);
}

// Tag records: requests 0x52 k until the end answer 0x63, at most ten; only the bytes an answer
// holds are taken.
TEST_F(K52Bench, TagRecords) {
    const struct {
        const char* what;
        int tags;
        const char* fault;  // null: none
        bool ok;
        size_t requests;
        const char* json;  // null: not checked
        int code;
        const char* text;
    } cases[] = {
        {"end answer first", 0, nullptr, true, 1, "{\"IdNumber\":0}\n", 0, "no error!"},
        {"two records then the end", 2, nullptr, true, 3,
         "{\"IdNumber\":2,\"parameter\":[{\"UUID\":\"1011121314151617\",\"qestrictionNumber\":1001,\"usedNumber\":10},"
         "{\"UUID\":\"2021222324252627\",\"qestrictionNumber\":1002,\"usedNumber\":20}]}\n",
         0, "no error!"},
        {"ten answers without the end", 12, nullptr, true, 10, nullptr, 0, "no error!"},
        // A silent index is skipped.
        {"first index silent", 2, "silence:52:1", true, 3,
         "{\"IdNumber\":1,\"parameter\":[{\"UUID\":\"2021222324252627\",\"qestrictionNumber\":1002,"
         "\"usedNumber\":20}]}\n",
         0, "no error!"},
        // A record whose length byte claims 24 bytes but that holds 12 is no record: the index
        // goes unanswered, as a silent one does.
        {"length past the frame", 0, "answer:52:1:555562181011121314151617000A000575AAAA", true, 2,
         "{\"IdNumber\":0}\n", 0, "no error!"},
        {"not supported", 2, "nosupport:52:1", false, 1, nullptr, -3, "no support!"},
        // A printer error ends the collection with the printer's status.
        {"error frame", 2, "error:52:1:2", false, 1, nullptr, 2, "No paper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start([&](qvsim::SimProfile& s) { s.tagRecords = static_cast<uint8_t>(c.tags); });
        if (c.fault) inject(c.fault);
        resetRecord();
        std::string json = "kept";
        EXPECT_EQ(p->getPrinterTagID(&json), c.ok);
        EXPECT_EQ(sent(0x52), c.requests);
        expectRecord(c.ok, c.code, c.text);
        if (c.json) { EXPECT_EQ(json, c.json); }
        if (!c.ok) { EXPECT_EQ(json, "kept"); }
        const auto frames = sim->frames(0x52);
        for (size_t k = 0; k < frames.size() && c.ok && !c.fault; ++k)
            EXPECT_EQ(frames[k].data, (Bytes{static_cast<uint8_t>(k + 1)}));
        if (c.tags == 12) { EXPECT_EQ(json.rfind("{\"IdNumber\":10,", 0), 0u) << json; }
    }
}

// A pending error ends the collection before any request; a printer gone mid-way is reported
// as gone.
TEST_F(K52Bench, TagRecordsStopOnErrors) {
    start();
    LastError::set(false, 3, "Low voltage");
    std::string json = "kept";
    EXPECT_FALSE(p->getPrinterTagID(&json));
    expectRecord(false, 3, "Low voltage");
    EXPECT_EQ(sent(0x52), 0u);
    sim->stop();
    resetRecord();
    EXPECT_FALSE(p->getPrinterTagID(&json));
    EXPECT_EQ(json, "kept");
    EXPECT_FALSE(LastError::success());
    EXPECT_EQ(LastError::code(), 23);
}

// The RFID consumable record: counts times 10; a refusal, a silent printer, and lengths that
// reach past the frame.
TEST_F(K52Bench, RfidRecord) {
    start([](qvsim::SimProfile& s) {
        s.counterLimit = 0x0032;
        s.counterUsed = 12;
    });
    std::string json;
    EXPECT_TRUE(p->getRfidPara(&json));
    EXPECT_EQ(json, "{\"parameter\":{\"UUID\":\"0123456789abcdef\",\"barcode\":\"BC123\",\"batchNumber\":\"LOT7\","
                    "\"paperType\":\"3\",\"qestrictionNumber\":500,\"usedNumber\":120}}\n");
    EXPECT_EQ(lastData(0x1A), (Bytes{1}));

    const struct {
        const char* what;
        const char* fault;
        int code;
        const char* text;
        size_t requests;
    } failures[] = {
        {"length 1, data 0", "answer:1a:1:55552A01002BAAAA", -1, "getRfidParameter printer command refuse!", 1},
        {"five silences", "silence:1a:5", -1, "getRfidParameter printer command timeout!", 5},
        {"not supported", "nosupport:1a:1", -3, "no support!", 1},
        {"error frame", "error:1a:1:1", -1, "getRfidParameter printer disconnect!", 1},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        sim->clearFaults();
        inject(c.fault);
        resetRecord();
        json = "kept";
        EXPECT_FALSE(p->getRfidPara(&json));
        EXPECT_EQ(json, "kept");
        expectRecord(false, c.code, c.text);
        EXPECT_EQ(sent(0x1A), c.requests);
    }

    // Barcode length 255 in a frame of 11 data bytes: only the frame's own bytes are read; the
    // batch and the counts lie beyond it and read as empty and 0.
    sim->clearFaults();
    Bytes data = {0, 1, 2, 3, 4, 5, 6, 7, 0xFF, 'A', 'B'};
    answerWith(0x1A, 1, 0x2A, data);
    resetRecord();
    ASSERT_TRUE(p->getRfidPara(&json));
    for (const char* part : {"\"UUID\":\"0001020304050607\"", "\"barcode\":\"AB", "\"batchNumber\":\"\"",
                             "\"qestrictionNumber\":0,", "\"usedNumber\":0}", "\"paperType\":\"\""})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    Json::Value doc;
    // A length byte that claims more than arrived: no answer, and the next try reads the record.
    Bytes claim = qvsim::SimFrame::build(0x2A, {9, 9, 9, 9, 9, 9, 9, 9, 1, 'X', 1, 'Y', 0, 5, 0, 6, 2});
    claim[3] = 0x60;
    qvsim::SimFault lying;
    lying.kind = qvsim::SimFault::Kind::Replace;
    lying.command = 0x1A;
    lying.bytes = claim;
    sim->inject(lying);
    resetRecord();
    ASSERT_TRUE(p->getRfidPara(&json));
    ASSERT_TRUE(Json::Reader().parse(json, doc)) << json;
    EXPECT_EQ(doc["parameter"]["barcode"].asString(), "BC123");
    EXPECT_EQ(doc["parameter"]["batchNumber"].asString(), "LOT7");
}
