// Discovery and selection through the built library, against simulated printers on
// pseudo-terminals registered in a port map.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>

#include "SdkLibrary.h"
#include "SimPorts.h"

namespace {

using PrinterSim = qvsim::SettledSim;
using qvsim::SimProfile;

void otherSerial(SimProfile& p) { p.serial = {0xAB, 0xCD, 0xEF, 0x01, 0x02}; }

class Discovery : public ::testing::Test {
protected:
    SimPorts ports;  // first: the library reads the time scale when it loads
    SdkLibrary lib;

    // The library may stay loaded for the next test: leave it holding no printer.
    void TearDown() override {
        ports.clear();
        list();
    }

    // The list text, or "null".
    std::string list() { return lib.printerList(); }
    std::string connected() { return lib.connectedPrinter(); }
    bool select(const std::string& name, int port) {
        char buf[128] = {};
        std::strncpy(buf, name.c_str(), sizeof buf - 1);
        return SDK_FN(lib, selectPrinter)(buf, &port);
    }
    void expectRecord(bool success, int code, const std::string& text) {
        EXPECT_EQ(lib.lastError().success, success);
        EXPECT_EQ(lib.lastError().code, code);
        EXPECT_EQ(lib.lastText(), text);
    }
    static size_t typeQueries(const PrinterSim& sim) {
        size_t n = 0;
        for (const auto& f : sim.frames(0x40)) n += !f.data.empty() && f.data[0] == 8;
        return n;
    }
};

// Two printers: list, select, close, find again, reselect, unplug one and then the other.
TEST_F(Discovery, TwoPrintersThroughTheirWholeLife) {
    PrinterSim& k6t = ports.add("K6T", 21);
    PrinterSim& v9 = ports.add("V9", 22, {}, otherSerial);
    const std::string both = R"({"K6T_12345678":"21","V9_abcdef01":"22"})";

    EXPECT_EQ(list(), both);
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":21}\n");  // the first one is selected

    // Unchanged hardware: nothing is probed again, the same list comes back.
    const size_t k6tQueries = typeQueries(k6t), v9Queries = typeQueries(v9);
    EXPECT_EQ(list(), both);
    EXPECT_EQ(typeQueries(k6t), k6tQueries);
    EXPECT_EQ(typeQueries(v9), v9Queries);

    EXPECT_TRUE(select("V9_abcdef01", 22));
    expectRecord(true, 0, "no error!");
    EXPECT_EQ(connected(), "{\"name\":\"V9_abcdef01\",\"port\":22}\n");

    EXPECT_TRUE(SDK_FN(lib, closePrinter)());
    EXPECT_EQ(connected(), "null");
    expectRecord(false, 23, "select printer connect first!");
    EXPECT_FALSE(SDK_FN(lib, closePrinter)());
    expectRecord(false, 23, "select printer connect first!");

    // The closed printer is found again as a new object; the first printer is selected again.
    EXPECT_EQ(list(), both);
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":21}\n");
    EXPECT_TRUE(select("V9_abcdef01", 22));

    // The selected printer goes away: its reconnection fails, the first remaining one is selected.
    ports.unplug(v9);
    EXPECT_EQ(list(), R"({"K6T_12345678":"21"})");
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":21}\n");
    EXPECT_TRUE(select("K6T_12345678", 21));

    ports.unplug(k6t);
    EXPECT_EQ(list(), "null");
    expectRecord(false, 23, "no device connect!");
    EXPECT_EQ(connected(), "null");
}

// An unplugged printer that is not selected is dropped; the selected one stays selected.
TEST_F(Discovery, UnpluggingTheOtherPrinterKeepsTheSelection) {
    ports.add("K6T", 23);
    PrinterSim& v9 = ports.add("V9", 24, {}, otherSerial);
    ASSERT_EQ(list(), R"({"K6T_12345678":"23","V9_abcdef01":"24"})");
    ports.unplug(v9);
    EXPECT_EQ(list(), R"({"K6T_12345678":"23"})");
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":23}\n");
}

TEST_F(Discovery, OnlyTheThreeBridgesAreProbed) {
    struct Case {
        const char* hardwareId;
        bool probed;
    };
    const Case cases[] = {
        {"USB\\VID_1A86&PID_7523&REV_0264", true},
        {"USB\\VID_0483&PID_5740", true},
        {"USB\\VID_28E9&PID_018A&REV_0100", true},
        {"USB\\VID_0403&PID_6001", false},  // another maker's bridge
        {"ACPI\\PNP0501", false},
    };
    int com = 30;
    for (const Case& c : cases) {
        PrinterSim& sim = ports.add("K6T", com, c.hardwareId);
        const std::string text = list();
        EXPECT_EQ(typeQueries(sim) > 0, c.probed) << c.hardwareId;
        EXPECT_EQ(text.find("\"" + std::to_string(com) + "\"") != std::string::npos, c.probed)
            << c.hardwareId << " " << text;
        if (!c.probed) {
            EXPECT_TRUE(sim.frames().empty()) << c.hardwareId;  // the port is never opened
        }
        ++com;
    }
}

// A port whose device does not answer like a printer, or answers as an unknown model, gets no
// printer and a log line; a good printer beside it is listed.
TEST_F(Discovery, PortsWithoutAKnownPrinterAreSkippedWithALogLine) {
    LogCapture log;
    NoisePort& noise = ports.addNoise(41);
    ports.add("K6T", 42, {}, [](SimProfile& p) { p.deviceType = 0x63; p.subType.reset(); });
    ports.add("V9", 43, {}, otherSerial);

    EXPECT_EQ(list(), R"({"V9_abcdef01":"43"})");
    EXPECT_GT(noise.bytesHeard(), 0u);
    EXPECT_TRUE(log.contains("no printer answers on COM41, skipped"));
    EXPECT_TRUE(log.contains("no printer class for type \"\" version "));
    EXPECT_TRUE(log.contains(" on COM42, skipped"));
}

// The K52 family: each printer listed under its type text with its serial number, and named
// from the probe's type code once selected, at the first generation and at the second (a class
// of its own).
TEST_F(Discovery, K52FamilyAtBothGenerations) {
    const struct {
        const char* model;
        int com;
        uint8_t protocol;
    } printers[] = {{"K52", 44, 1}, {"K52U", 45, 1}, {"W615", 46, 1}, {"W615U", 47, 1}, {"K52U", 48, 2}};
    for (const auto& p : printers) {
        ports.add(p.model, p.com, {}, [&](SimProfile& s) {
            s.protocol = p.protocol;
            s.serial = {0x52, 0x00, 0x00, 0x00, static_cast<uint8_t>(p.com)};
        });
    }
    EXPECT_EQ(list(), R"({"K52U_520000002d":"45","K52U_5200000030":"48","K52_520000002c":"44",)"
                      R"("W615U_520000002f":"47","W615_520000002e":"46"})");
    const struct {
        const char* name;
        int com;
        const char* model;
    } names[] = {{"K52_520000002c", 44, "K52"}, {"K52U_520000002d", 45, "K52U"}, {"W615_520000002e", 46, "W615"},
                 {"W615U_520000002f", 47, "W615U"}, {"K52U_5200000030", 48, "K52U"}};
    for (const auto& n : names) {
        EXPECT_TRUE(select(n.name, n.com)) << n.name;
        EXPECT_EQ(connected(), "{\"name\":\"" + std::string(n.model) + "\",\"port\":" + std::to_string(n.com) + "}\n");
    }
}

TEST_F(Discovery, SelectPrinterCases) {
    // Nothing held: taking the first printer fails and leaves the record as it was.
    EXPECT_FALSE(SDK_FN(lib, checkPrinterStatus)("V9", 1));
    char empty[128] = {};
    int first = -1;
    EXPECT_FALSE(SDK_FN(lib, selectPrinter)(empty, &first));
    expectRecord(false, 23, "con't find printer!");
    EXPECT_FALSE(select("K6T_12345678", 51));
    expectRecord(false, 23, "g_printer is NULL!");

    PrinterSim& k6t = ports.add("K6T", 51);
    ports.add("V9", 52, {}, otherSerial);
    ASSERT_NE(list(), "null");
    EXPECT_TRUE(select("V9_abcdef01", 52));

    // Empty name and -1: the first printer, its name and port written back.
    char name[128];
    std::memset(name, 'x', sizeof name);
    name[0] = '\0';
    int port = -1;
    EXPECT_TRUE(SDK_FN(lib, selectPrinter)(name, &port));
    EXPECT_STREQ(name, "K6T_12345678");
    EXPECT_EQ(port, 51);
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":51}\n");

    // A name and port that match no entry: the current object is reconnected under them, the
    // list keeps the entry's own name.
    EXPECT_TRUE(select("MyLabelPrinter", 51));
    EXPECT_EQ(connected(), "{\"name\":\"MyLabelPrinter\",\"port\":51}\n");
    EXPECT_EQ(list(), R"({"K6T_12345678":"51","V9_abcdef01":"52"})");

    // A port where no printer answers: the object stays selected, the connection fails.
    k6t.stop();
    EXPECT_FALSE(select("K6T_12345678", 51));
    expectRecord(false, 23, "error:initPrinterConnect!");
    EXPECT_EQ(connected(), "{\"name\":\"K6T_12345678\",\"port\":51}\n");
}

TEST_F(Discovery, CheckPrinterStatusProbesWithoutKeeping) {
    PrinterSim& sim = ports.add("K40", 61);
    struct Case {
        const char* text;
        int port;
        bool result;
        int code;
        const char* info;
    };
    const Case cases[] = {
        {"K40_0011", 61, true, 0, "printer connect ok!"},
        {"R7T", 61, true, 0, "printer connect ok!"},
        {"K40", 62, false, 23, "con't find printer!"},  // no such port
        {"V9", 61, false, 23, "con't find printer!"},   // not a family the probe speaks to
    };
    for (const Case& c : cases) {
        sim.clearRecords();
        EXPECT_EQ(SDK_FN(lib, checkPrinterStatus)(c.text, c.port), c.result) << c.text;
        expectRecord(c.result, c.code, c.info);
        if (!c.result) {
            EXPECT_TRUE(sim.frames().empty()) << c.text;
        }
    }
    // With a printer selected the check refuses at once.
    ports.add("K6T", 63);
    // The K40 on port 61 is listed too now that its class exists.
    ASSERT_EQ(list(), R"({"K40_123456789a":"61","K6T_12345678":"63"})");
    sim.clearRecords();
    EXPECT_FALSE(SDK_FN(lib, checkPrinterStatus)("K40", 61));
    expectRecord(false, 23, "close printer connect first!");
    EXPECT_TRUE(sim.frames().empty());
}

// One port, one name: a printer found again (here after the client closed it) whose identity does
// not read is listed under the name its port had, never under a new one made from the failed
// read (the bare model, or a serial number cut short for want of the firmware version that
// sizes it). The identity answers are the basic-information queries 0x40 of the new object.
TEST_F(Discovery, AReprobeThatCannotReadTheIdentityKeepsThePortsName) {
    using qvsim::SimFault;
    SimFault foreign = *SimFault::parse("answer:40:1");
    foreign.bytes = qvsim::SimFrame::build(0xDD, {0, 0, 0});  // a status answer in its place
    const SimFault silent = *SimFault::parse("silence:40:5");
    const struct {
        const char* what;
        uint8_t infoType;  // the query whose answer is spoiled
        SimFault fault;
    } cases[] = {
        {"serial number unanswered", 11, silent},
        {"firmware version garbled", 9, foreign},
    };
    PrinterSim& k40 = ports.add("K40", 71);
    const std::string before = list();
    ASSERT_EQ(before, R"({"K40_123456789a":"71"})");
    for (const auto& c : cases) {
        // Where the spoiled query comes among the identity queries of a probe.
        k40.clearRecords();
        ASSERT_TRUE(SDK_FN(lib, closePrinter)());
        ASSERT_EQ(list(), before);
        int passed = 0;
        for (const auto& f : k40.frames(0x40)) {
            if (!f.data.empty() && f.data[0] == c.infoType) break;
            ++passed;
        }
        ASSERT_LT(passed, static_cast<int>(k40.frames(0x40).size())) << c.what;

        ASSERT_TRUE(SDK_FN(lib, closePrinter)());
        k40.clearRecords();
        if (passed > 0) k40.inject(*SimFault::parse("late:40:" + std::to_string(passed) + ":0"));
        k40.inject(c.fault);
        EXPECT_EQ(list(), before) << c.what;
        EXPECT_EQ(connected(), "{\"name\":\"K40_123456789a\",\"port\":71}\n") << c.what;
        k40.clearFaults();
    }
}

}  // namespace

namespace {

// Another client's failing calls keep writing the process's one record while the printers are
// probed: a probe judges its own exchanges by what it recorded itself, so the printer is still
// found.
TEST_F(Discovery, ProbesBesideAnotherClientsFailingCalls) {
    ports.add("K40", 71);
    auto startJob = SDK_FN(lib, startJob);  // refused at once: {false, 6, "pageCount must be greater than 0"}
    std::atomic<bool> stop{false};
    std::thread other([&] {
        while (!stop) startJob(1, 1, 1, 0, 0, nullptr, nullptr);
    });
    std::string found;
    // Each round probes the printer afresh: the client closed it.
    for (int i = 0; i < 3; ++i) {
        found = list();
        if (found != R"({"K40_123456789a":"71"})" || !SDK_FN(lib, closePrinter)()) break;
    }
    stop = true;
    other.join();
    EXPECT_EQ(found, R"({"K40_123456789a":"71"})");
}

}  // namespace
