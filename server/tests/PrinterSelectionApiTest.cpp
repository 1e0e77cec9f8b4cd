// The printer list and selection handlers with the library replaced: what they pass to it and
// the replies they build from what it answers.
#include "server/PrinterSelectionApi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "StubSdk.h"
#include "platform/Clock.h"
#include "server/cQvPrinterService.h"

namespace {

// The stub lambdas in the fixture capture nothing, so what the library was handed lands in these
// globals and the tests read it from there. A test drives a handler with request text, then
// compares the recorded name, port and call count, the reply text, and the selection the service
// keeps. SetUp clears the record for each test, but not between requests within one test.
struct Seen {
    std::string name;
    int port = 0;
    int listCalls = 0;
};
Seen g_seen;
// The stub's answer to a selection; a test sets it to false to get the refusal path.
bool g_selectOk = true;
// The stub hands out this record's address as the library's last error, so its 23 and its text are
// what a refused selection's reply must carry. The text is a literal behind a const_cast and must
// not be written through.
PrintLastError g_record{false, 23, const_cast<char*>("error:initPrinterConnect!")};

class SelectionApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A wait of one second takes 10 ms at this scale. The scale is global, so TearDown puts
        // 1.0 back for the tests that follow.
        platform::Clock::setTimeScale(0.01);
        g_seen = {};
        g_selectOk = true;
        // The whole table is assigned first and single entries are replaced after it; the other
        // way round, the replacements would be lost.
        m_service.sdk() = StubSdk::make();
        SdkApi& api = m_service.sdk();
        // The port comes by pointer and is read as it stands on entry, which is the value taken
        // from the request.
        api.selectPrinter = [](char* name, int* port) {
            g_seen.name = name;
            g_seen.port = *port;
            return g_selectOk;
        };
        api.getPrintLastError = [] { return &g_record; };
        // A null list is the answer for no printer, and counting the calls shows the retries.
        api.getAllPrinters = []() -> char* {
            ++g_seen.listCalls;
            return nullptr;
        };
    }
    void TearDown() override { platform::Clock::setTimeScale(1.0); }
    cQvPrinterService m_service;
};

TEST_F(SelectionApiTest, SelectPrinterReadsItsParameters) {
    struct Case {
        const char* request;
        const char* name;
        int port;
    };
    // A missing port reads as 0 and an explicit -1 passes through, while a port of the wrong type,
    // here the text "7", becomes -2. A name that is no text reads as empty.
    const Case cases[] = {
        {R"({"apiName":"selectPrinter","parameter":{"printerName":"K6T_12345678","port":3}})", "K6T_12345678", 3},
        {R"({"apiName":"selectPrinter","parameter":{"printerName":"K6T_12345678"}})", "K6T_12345678", 0},
        {R"({"apiName":"selectPrinter","parameter":{"printerName":"","port":-1}})", "", -1},
        {R"({"apiName":"selectPrinter","parameter":{"printerName":{"a":1},"port":"7"}})", "", -2},
        {R"({"apiName":"selectPrinter"})", "", 0},
    };
    // The record is not cleared between cases, but each expects a name or port different from the
    // one before, so a request that never reached the library would fail.
    for (const Case& c : cases) {
        PrinterSelectionApi::selectPrinterApi(m_service, c.request);
        EXPECT_EQ(g_seen.name, c.name) << c.request;
        EXPECT_EQ(g_seen.port, c.port) << c.request;
    }
}

TEST_F(SelectionApiTest, SelectPrinterRepliesWithTheConnectionEvent) {
    const std::string ok = PrinterSelectionApi::selectPrinterApi(
        m_service, R"({"apiName":"xxselectPrinter","parameter":{"printerName":"K6T_1","port":3}})");
    EXPECT_EQ(ok, "{\"apiName\":\"xxselectPrinter\",\"resultAck\":{\"callback\":{\"name\":\"onConnectSuccess\","
                  "\"printerName\":\"K6T_1\"},\"errorCode\":0,\"info\":\"select printer ok!\",\"result\":true}}\n");
    EXPECT_TRUE(m_service.printerSelected);
    EXPECT_EQ(m_service.selectedPrinterName(), "K6T_1");
    EXPECT_EQ(m_service.selectedPrinterPort(), 3);

    // The refusal comes after a good selection of K6T_1 on port 3, so the empty name and -1 below
    // show that the old selection is dropped and not kept.
    g_selectOk = false;
    const std::string refused = PrinterSelectionApi::selectPrinterApi(
        m_service, R"({"apiName":"selectPrinter","parameter":{"printerName":"V9_2","port":4}})");
    EXPECT_EQ(refused, "{\"apiName\":\"selectPrinter\",\"resultAck\":{\"callback\":{\"name\":\"onDisConnect\","
                       "\"printerName\":\"V9_2\"},\"errorCode\":23,\"info\":\"error:initPrinterConnect!\","
                       "\"result\":false}}\n");
    EXPECT_EQ(m_service.selectedPrinterName(), "");
    EXPECT_EQ(m_service.selectedPrinterPort(), -1);
    EXPECT_TRUE(m_service.printerSelected);  // nothing here clears it
}

// The library gets the name in a buffer of the size it may write back into, whatever the client sent.
TEST_F(SelectionApiTest, ALongNameIsCutToTheLibrarysBuffer) {
    const std::string name(500, 'N');
    PrinterSelectionApi::selectPrinterApi(m_service,
                                       R"({"apiName":"selectPrinter","parameter":{"printerName":")" + name + R"(","port":1}})");
    // The buffer's last place holds the terminating zero, hence one less than the capacity. The
    // service itself keeps the full 500 characters.
    EXPECT_EQ(g_seen.name, name.substr(0, kSelectPrinterNameCapacity - 1));
    EXPECT_EQ(m_service.selectedPrinterName(), name);
}

TEST_F(SelectionApiTest, NoPrinterAfterThreeTries) {
    EXPECT_EQ(PrinterSelectionApi::getAllPrintersApi(m_service),
              "{\"apiName\":\"getAllPrinters\",\"resultAck\":{\"errorCode\":23,\"info\":\"no device\","
              "\"result\":\"false\"}}\n");
    EXPECT_EQ(g_seen.listCalls, 3);
}

TEST_F(SelectionApiTest, ClosePrinterReplies) {
    m_service.setSelectedPrinter("K6T_1", 3);
    EXPECT_EQ(PrinterSelectionApi::closePrinterApi(m_service),  // the stub refuses
              "{\"apiName\":\"closePrinter\",\"resultAck\":{\"callback\":{\"name\":\"onDisConnect\","
              "\"printerName\":\"K6T_1\"},\"errorCode\":23,\"result\":\"false\"}}\n");
    m_service.sdk().closePrinter = [] { return true; };
    // Now through the service's own method. A successful close has no errorCode, its result is the
    // text "true", and the selected name stays.
    EXPECT_EQ(m_service.closePrinterApi(),
              "{\"apiName\":\"closePrinter\",\"resultAck\":{\"callback\":{\"name\":\"onDisConnect\","
              "\"printerName\":\"K6T_1\"},\"result\":\"true\"}}\n");
    EXPECT_EQ(m_service.selectedPrinterName(), "K6T_1");
}

// The selected name is written by request threads ("selectPrinter") and the chores thread (the
// automatic connection) while the pollers read it: every value read is one that was written whole.
// The thread-sanitizer tree shows an unguarded name here.
TEST_F(SelectionApiTest, TheSelectedNameIsWrittenAndReadWholeAcrossThreads) {
    // Names past the short-string buffer, so that a torn write would show.
    static const std::string kAsked = "K6T_" + std::string(40, 'a');
    // Static, so that the lambda below can use it without a capture. It has 43 characters against
    // the 44 of kAsked, so a mix of the two would match neither.
    static const std::string kFirst = "V9_" + std::string(40, 'b');
    SdkApi& api = m_service.sdk();
    api.selectPrinter = [](char* name, int* port) {
        // An empty name on entry asks for the first printer, and the stub writes its name back
        // into the caller's buffer.
        if (*name == '\0') std::strcpy(name, kFirst.c_str());
        *port = 5;
        return true;
    };
    std::atomic<bool> done{false};
    ReplySink sink = [](void*, const char*, int) {};
    int connection = 0;
    std::thread poller([&] {
        while (!done) m_service.poller.getOnUpdateFirmwareCompletedApi(sink, &connection);
    });
    std::thread chores([&] {
        for (int i = 0; i < 200; ++i) m_service.autoConnectPrinter();
    });
    const std::string request = R"({"apiName":"selectPrinter","parameter":{"printerName":")" + kAsked + R"(","port":3}})";
    for (int i = 0; i < 200; ++i) PrinterSelectionApi::selectPrinterApi(m_service, request);
    // The poller may stop only after both writers have finished, so that it reads during all their
    // writes; without the flag its join would never return.
    chores.join();
    done = true;
    poller.join();
    const std::string last = m_service.selectedPrinterName();
    // Either name may have been written last, depending on how the threads ran.
    EXPECT_TRUE(last == kAsked || last == kFirst) << last;
}

}  // namespace
