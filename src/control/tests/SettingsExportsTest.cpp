// The settings and information exports of the built library on a selected simulated printer:
// what they return, what they leave in the record and what they write to standard output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "SdkLibrary.h"
#include "SimPorts.h"

namespace {

class SettingsExports : public ::testing::Test {
protected:
    SimPorts ports;  // first: the library reads the time scale when it loads
    SdkLibrary lib;
    qvsim::SettledSim* sim = nullptr;

    void SetUp() override {
        sim = &ports.add("K6T", 61);
        char* t = SDK_FN(lib, getAllPrinters)();  // lists and selects the printer
        ASSERT_NE(t, nullptr);
        SDK_FN(lib, freeData)(t);
    }
    void TearDown() override {
        SDK_FN(lib, closePrinter)();
        ports.clear();
        char* t = SDK_FN(lib, getAllPrinters)();
        SDK_FN(lib, freeData)(t);
    }
    std::string take(char* t) {
        std::string s = t ? t : "null";
        SDK_FN(lib, freeData)(t);
        return s;
    }
    void expectRecord(bool success, int code, const std::string& text, const char* where) {
        EXPECT_EQ(lib.lastError().success, success) << where;
        EXPECT_EQ(lib.lastError().code, code) << where;
        EXPECT_EQ(lib.lastText(), text) << where;
    }
};

TEST_F(SettingsExports, ValuesTextsAndRecords) {
    int v = -7;
    EXPECT_TRUE(SDK_FN(lib, getPrintDensity)(&v));
    EXPECT_EQ(v, 3);
    expectRecord(true, 0, "no error!", "getPrintDensity");

    EXPECT_TRUE(SDK_FN(lib, setPrintDensity)(5));
    expectRecord(true, 0, "no error!", "setPrintDensity");
    EXPECT_TRUE(SDK_FN(lib, getPrintDensity)(&v));
    EXPECT_EQ(v, 5);

    // A refused value leaves the printer's own record; the print mode has the export's own.
    EXPECT_FALSE(SDK_FN(lib, setPrintSpeed)(0));
    expectRecord(false, -3, "error setPrintSpeed scope(1~5)!!", "setPrintSpeed");
    EXPECT_FALSE(SDK_FN(lib, setPrintMode)(2));
    expectRecord(false, -3, "set print mode no support!", "setPrintMode");

    // The MAC address in upper case; the ranges store nothing on success.
    sim->updateProfile([](qvsim::SimProfile& p) { p.mac = {0xAA, 0xBB, 0x0C, 0xDD, 0xEE, 0xF1}; });
    EXPECT_EQ(take(SDK_FN(lib, getMacAddress)()), "AA:BB:0C:DD:EE:F1");
    EXPECT_EQ(take(SDK_FN(lib, getDensityScope)()), "{\n\t\"densityMax\" : 5,\n\t\"densityMin\" : 1\n}\n");
    expectRecord(true, 0, "no error!", "getDensityScope");

    // Not offered by the first generation.
    EXPECT_EQ(take(SDK_FN(lib, getPrinterTagID)()), "null");
    expectRecord(false, -3, "no support!", "getPrinterTagID");

    EXPECT_FLOAT_EQ(SDK_FN(lib, getPrinterDpi)(), 8.0f);
    EXPECT_EQ(SDK_FN(lib, getProtocolVersion)(), 1);
    EXPECT_FALSE(SDK_FN(lib, isSupportRfid)());
    SDK_FN(lib, resetPrinterStuts)();
    int type = 0;
    EXPECT_TRUE(SDK_FN(lib, getPrinterType)(&type));
    EXPECT_EQ(type, 0x100);
}

TEST_F(SettingsExports, StatusReportFallsBackAfterAReconnect) {
    EXPECT_EQ(take(SDK_FN(lib, getPrinterHighLevelInfo)()), "{\n\t\"capStatus\" : 0,\n\t\"power\" : 80\n}\n");
    // The status query goes unanswered but the printer takes the reconnect.
    sim->inject(*qvsim::SimFault::parse("silence:dc:5"));
    EXPECT_EQ(take(SDK_FN(lib, getPrinterHighLevelInfo)()), "{\n\t\"capStatus\" : 0,\n\t\"power\" : 0\n}\n");
    expectRecord(true, 0, "no error!", "fallback");
    // Gone altogether: no text.
    ports.unplug(*sim);
    EXPECT_EQ(take(SDK_FN(lib, getPrinterHighLevelInfo)()), "null");
    EXPECT_FALSE(lib.lastError().success);
}

// A thread with no call of its own reads the outcome of the process's latest call, a success as
// much as a failure: a success after a failure is what it reads, not the older failure.
TEST_F(SettingsExports, AThreadWithoutACallReadsTheLatestOutcomeAlsoASuccess) {
    struct Seen {
        bool success;
        int code;
        std::string text;
    };
    // The record as a thread that has made no call reads it.
    auto freshRead = [&] {
        Seen s{};
        std::thread([&] {
            const PrintLastError* e = SDK_FN(lib, getPrintLastError)();
            s = {e->success, e->code, e->text ? e->text : "<null>"};
        }).join();
        return s;
    };
    int v = 0;
    const struct {
        const char* what;
        std::function<void()> call;  // on a thread of its own
        bool success;
        int code;
        const char* text;
    } steps[] = {
        {"a speed out of range", [&] { SDK_FN(lib, setPrintSpeed)(0); }, false, -3, "error setPrintSpeed scope(1~5)!!"},
        {"then a density read", [&] { SDK_FN(lib, getPrintDensity)(&v); }, true, 0, "no error!"},
        {"then a print mode refused", [&] { SDK_FN(lib, setPrintMode)(2); }, false, -3, "set print mode no support!"},
        {"then a density set", [&] { SDK_FN(lib, setPrintDensity)(4); }, true, 0, "no error!"},
    };
    for (const auto& s : steps) {
        std::thread(s.call).join();
        const Seen got = freshRead();
        EXPECT_EQ(got.success, s.success) << s.what;
        EXPECT_EQ(got.code, s.code) << s.what;
        EXPECT_EQ(got.text, s.text) << s.what;
    }
}

}  // namespace
