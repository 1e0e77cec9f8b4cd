// Settings and queries of the two K40 classes against the simulated K40 family.
#include "src/printer/HexText.h"
#include "src/printer/k40Printer/tests/K40Bench.h"

// Values outside a setting's range are refused with -3 before anything is sent.
TEST_F(K40Bench, SettingsOutOfRangeSendNothing) {
    startK40();
    struct Case {
        const char* what;
        std::function<bool(Ck40Printer&)> call;
        const char* text;
    } const cases[] = {
        {"density 6", [](Ck40Printer& k) { return k.setPrintDensity(6); }, "error setPrintDensity scope(1~5)!!"},
        {"density -3", [](Ck40Printer& k) { return k.setPrintDensity(-3); }, "error setPrintDensity scope(1~5)!!"},
        {"paper 6", [](Ck40Printer& k) { return k.setPrintPaper(6); }, "error setPrintPaper scope(1~5)!!"},
        {"label type 0", [](Ck40Printer& k) { return k.setPrintLabelType(0); }, "error setPrintLabelType scope(1~5)!!"},
        {"power-off 5", [](Ck40Printer& k) { return k.setPrinterAutoShutDownTime(5); }, "error poweroff time scope(1~4)!!"},
        {"speed (no support)", [](Ck40Printer& k) { return k.setPrintSpeed(3); }, "no support!"},
        {"mode 2", [](Ck40Printer& k) { return k.setPrintMode(2); }, "no support!"},
    };
    for (const auto& c : cases) {
        resetRecord();
        EXPECT_FALSE(c.call(*p)) << c.what;
        expectRecord(false, -3, c.text, c.what);
    }
    EXPECT_TRUE(sim->frames().empty());
}

// Accepted settings reach the printer; refusals and answers of other commands.
TEST_F(K40Bench, SettingsAndTheirAnswers) {
    startK40();
    struct Case {
        const char* what;
        const char* fault;  // null: none
        std::function<bool(Ck40Printer&)> call;
        bool ok;
        int code;
        const char* text;
        uint8_t command;
        size_t frames;
    } const cases[] = {
        {"density 5", nullptr, [](Ck40Printer& k) { return k.setPrintDensity(5); }, true, 0, "no error!", 0x21, 1},
        {"density refused is busy", "refuse:21:1", [](Ck40Printer& k) { return k.setPrintDensity(3); }, false, -2,
         "printer command busy!", 0x21, 1},
        {"label type 3", nullptr, [](Ck40Printer& k) { return k.setPrintLabelType(3); }, true, 0, "no error!", 0x23, 1},
        {"label type refused", "refuse:23:1", [](Ck40Printer& k) { return k.setPrintLabelType(3); }, false, -1,
         "printer command refuse!", 0x23, 1},
        // An old answer of code 0x23 in front: tried again, then taken.
        // The stray frame in front is passed over: the first try reads its own answer.
        {"label type after a stray answer", "stale:23:1:555523010123AAAA",
         [](Ck40Printer& k) { return k.setPrintLabelType(2); }, true, 0, "no error!", 0x23, 1},
        {"paper 5", nullptr, [](Ck40Printer& k) { return k.setPrintPaper(5); }, true, 0, "no error!", 0x8E, 1},
        {"paper silent", "silence:8e:5", [](Ck40Printer& k) { return k.setPrintPaper(5); }, false, -1,
         "printer command timeout!", 0x8E, 5},
        {"reset", nullptr, [](Ck40Printer& k) { return k.setPrinterReset(); }, true, 0, "no error!", 0x28, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearRecords();
        sim->clearFaults();
        if (c.fault) sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_EQ(c.call(*p), c.ok);
        expectRecord(c.ok, c.code, c.text);
        EXPECT_EQ(sent(c.command), c.frames);
    }
    // The error gate: a pending error stops every setter before it sends.
    sim->clearRecords();
    LastError::set(false, 2, "No paper");
    EXPECT_FALSE(p->setPrintDensity(3));
    EXPECT_FALSE(p->setPrintLabelType(3));
    EXPECT_TRUE(sim->frames().empty());
}

// The bench counts what the simulator has taken in, not what it has read so far: here it is held
// up answering the first try late while the host writes its other four and gives up, as a busy
// machine can hold it up. Each record a test reads waits for the simulator.
TEST_F(K40Bench, RecordsCountWhatTheHostWrote) {
    startK40();
    sim->inject(*qvsim::SimFault::parse("late:8e:1:8000"));
    resetRecord();
    EXPECT_FALSE(p->setPrintPaper(5));
    expectRecord(false, -1, "printer command timeout!");
    EXPECT_EQ(sim->frames().size(), 5u);
    EXPECT_EQ(sent(0x8E), 5u);
    EXPECT_EQ(sim->answers().size(), 5u);  // the first late, the others behind it
}

TEST_F(M5QBench, SpeedAnswers) {
    start();
    struct Case {
        const char* fault;
        int speed;
        bool ok;
        int code;
        const char* text;
        size_t frames;
    } const cases[] = {
        {nullptr, 4, true, 0, "no error!", 1},
        {"refuse:22:1", 4, false, -1, "printer command refuse!", 1},
        {"silence:22:5", 4, false, -1, "printer command timeout!", 5},
        {nullptr, 0, false, -3, "error setPrintSpeed scope(0~5)!!", 0},
        {nullptr, 6, false, -3, "error setPrintSpeed scope(0~5)!!", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        sim->clearRecords();
        sim->clearFaults();
        if (c.fault) sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        EXPECT_EQ(p->setPrintSpeed(c.speed), c.ok);
        expectRecord(c.ok, c.code, c.text);
        EXPECT_EQ(sent(0x22), c.frames);
    }
    resetRecord();
    int speed = 0;
    EXPECT_TRUE(p->getPrintSpeed(&speed));
    EXPECT_EQ(speed, 4);
    // The label type refusal of the M5Q is -2.
    sim->inject(*qvsim::SimFault::parse("refuse:23:1"));
    resetRecord();
    EXPECT_FALSE(p->setPrintLabelType(2));
    expectRecord(false, -2, "printer command refuse!");
}

// Serial number: ten digits from firmware 4.0 (M5Q: 2.0), else eight; cached.
TEST_F(K40Bench, SerialNumberByFirmware) {
    struct Case {
        bool m5q;
        uint8_t major, minor;
        const char* expected;
    } const cases[] = {
        {false, 4, 1, "1234abcd0e"},
        {false, 3, 99, "1234abcd"},
    };
    for (const auto& c : cases) {
        startK40([&](qvsim::SimProfile& s) {
            s.firmware[0] = c.major;
            s.firmware[1] = c.minor;
            s.serial = {0x12, 0x34, 0xAB, 0xCD, 0x0E};
        });
        std::string sn;
        EXPECT_TRUE(p->getPrinterSn(&sn));
        EXPECT_EQ(sn, c.expected);
        sim->clearRecords();
        EXPECT_TRUE(p->getPrinterSn(&sn));
        EXPECT_TRUE(sim->frames().empty());  // from the cache
    }
}

TEST_F(M5QBench, SerialNumberFromFirmwareTwoAndTheCachedMac) {
    start([](qvsim::SimProfile& s) {
        s.firmware[0] = 3;
        s.firmware[1] = 0;
        s.serial = {0x12, 0x34, 0xAB, 0xCD, 0x0E};
    });
    std::string sn, mac;
    EXPECT_TRUE(p->getPrinterSn(&sn));
    EXPECT_EQ(sn, "1234abcd0e");
    EXPECT_TRUE(p->getMacAddress(&mac));
    EXPECT_EQ(mac, "00:1a:2b:3c:4d:5e");
    sim->clearRecords();
    EXPECT_TRUE(p->getMacAddress(&mac));
    EXPECT_EQ(mac, "00:1a:2b:3c:4d:5e");
    EXPECT_TRUE(sim->frames().empty());
}

// The status report: four keys from the answer's bytes 13-16; a power of 0 is asked again.
TEST_F(K40Bench, StatusReport) {
    startK40([](qvsim::SimProfile& s) {
        s.capStatus = 1;
        s.power = 77;
        s.paperStatus = 2;
        s.rfidStatus = 3;
    });
    std::string json;
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(json, "{\n\t\"capStatus\" : 1,\n\t\"paperStatus\" : 2,\n\t\"power\" : 77,\n\t\"rfidStatus\" : 3\n}\n");
    EXPECT_EQ(sent(0xDC), 1u);
    sim->updateProfile([](qvsim::SimProfile& s) { s.power = 0; });
    sim->clearRecords();
    EXPECT_TRUE(p->getPrinterHighLevelInfo(&json));
    EXPECT_EQ(sent(0xDC), 2u);
    // A silent printer: the status query's own record after its ten tries.
    sim->inject(*qvsim::SimFault::parse("silence:dc:10"));
    sim->clearRecords();
    resetRecord();
    EXPECT_FALSE(p->getPrinterHighLevelInfo(&json));
    expectRecord(false, -1, "qvSetPrinterHighLevelInfo timeout!");
    EXPECT_EQ(sent(0xDC), 10u);
}

// The RFID consumable queries: tag records until the end answer, counters and the RFID record.
TEST_F(K40Bench, ConsumableQueries) {
    startK40([](qvsim::SimProfile& s) { s.tagRecords = 1; });
    std::string json;
    EXPECT_TRUE(p->getPrinterTagID(&json));
    EXPECT_EQ(sent(0x52), 2u);  // the second request gets the end answer 0x63
    EXPECT_EQ(json, "{\"IdNumber\":1,\"parameter\":[{\"UUID\":\"1011121314151617\",\"qestrictionNumber\":1001,"
                    "\"usedNumber\":10}]}\n");
    EXPECT_TRUE(p->getPrinterTimes(&json));
    EXPECT_EQ(json, "{\"parameter\":{\"qestrictionNumber\":500,\"usedNumber\":12}}\n");
    // The RFID record whole, and records whose inner lengths run past their own data: the fields
    // end where the data ends, never in the check byte or the tail.
    const Bytes uuid = {1, 2, 3, 4, 5, 6, 7, 8};
    auto record = [&](const Bytes& fields) {
        Bytes d = uuid;
        d.insert(d.end(), fields.begin(), fields.end());
        const Bytes f = qvsim::SimFrame::build(0x2A, d);
        return "answer:1a:1:" + toHexString(f.data(), f.size());
    };
    struct Case {
        const char* what;
        std::string fault;  // empty: the simulator's own record
        const char* expected;
    } const cases[] = {
        {"whole record", "",
         R"({"parameter":{"UUID":"0123456789abcdef","barcode":"BC123","batchNumber":"LOT7","paperType":"3",)"
         R"("qestrictionNumber":500,"usedNumber":12}})"},
        {"barcode length past the data", record({200, 'A'}),
         R"({"parameter":{"UUID":"0102030405060708","barcode":"A","batchNumber":"","paperType":"",)"
         R"("qestrictionNumber":0,"usedNumber":0}})"},
        {"batch length past the data", record({1, 'A', 9, 'L', 'O'}),
         R"({"parameter":{"UUID":"0102030405060708","barcode":"A","batchNumber":"LO","paperType":"",)"
         R"("qestrictionNumber":0,"usedNumber":0}})"},
        {"counts cut short", record({1, 'A', 1, 'L', 0x01}),
         R"({"parameter":{"UUID":"0102030405060708","barcode":"A","batchNumber":"L","paperType":"",)"
         R"("qestrictionNumber":256,"usedNumber":0}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFaults();
        if (!c.fault.empty()) sim->inject(*qvsim::SimFault::parse(c.fault));
        resetRecord();
        json.clear();
        EXPECT_TRUE(p->getRfidPara(&json));
        expectRecord(true, 0, "no error!");
        EXPECT_EQ(json, std::string(c.expected) + "\n");
    }
    // A silent printer is no counters, not counters of zero.
    sim->inject(*qvsim::SimFault::parse("silence:54:1"));
    resetRecord();
    EXPECT_FALSE(p->getPrinterTimes(&json));
    expectRecord(false, -1, "getPrinterTimes printer command timeout!");
}
