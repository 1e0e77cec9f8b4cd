// The exports that change the printer list and the selection running beside the pollers'
// exports: no printer object may be destroyed while another thread works on it (run it in the
// sanitizer tree).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SdkLibrary.h"
#include "SimPorts.h"

namespace {

// One simulated printer of a model and generation on `com`, listed and selected through the
// library, with the calls the stress tests make; unlisted again at the end.
struct SelectedPrinter {
    SelectedPrinter(const char* model, int com, int protocol) {
        ports.add(model, com, {}, [protocol](qvsim::SimProfile& p) { p.protocol = protocol; });
        freeData(getAll());
        selected = select(name, &port);
    }
    ~SelectedPrinter() {
        ports.clear();
        freeData(getAll());
    }
    SimPorts ports;
    SdkLibrary lib;
    decltype(SDK_FN(lib, getAllPrinters)) getAll = SDK_FN(lib, getAllPrinters);
    decltype(SDK_FN(lib, selectPrinter)) select = SDK_FN(lib, selectPrinter);
    decltype(SDK_FN(lib, getPrinterType)) type = SDK_FN(lib, getPrinterType);
    decltype(SDK_FN(lib, getConnectPrinter)) connected = SDK_FN(lib, getConnectPrinter);
    decltype(SDK_FN(lib, freeData)) freeData = SDK_FN(lib, freeData);
    char name[128] = "";  // the name the selection answered
    int port = -1;
    bool selected = false;
};


TEST(DiscoveryStress, ListingSelectingAndClosingBesideThePollers) {
    SimPorts ports;
    SdkLibrary lib;
    ports.add("K6T", 71);
    ports.add("V9", 72, {}, [](qvsim::SimProfile& p) { p.serial = {1, 2, 3, 4}; });

    auto getAll = SDK_FN(lib, getAllPrinters);
    auto select = SDK_FN(lib, selectPrinter);
    auto close = SDK_FN(lib, closePrinter);
    auto connected = SDK_FN(lib, getConnectPrinter);
    auto pages = SDK_FN(lib, onPrintPageCompleted);
    auto lengths = SDK_FN(lib, onPrintPageLengthCompleted);
    auto progress = SDK_FN(lib, onUpdateFirmwareCompleted);
    auto freeData = SDK_FN(lib, freeData);

    std::atomic<bool> done{false};
    std::atomic<int> polls{0};
    auto poller = [&] {
        while (!done) {
            int* p = nullptr;
            int* c = nullptr;
            if (pages(&p, &c, nullptr, nullptr)) {
                freeData(p);
                freeData(c);
            }
            freeData(lengths());
            freeData(progress());
            freeData(connected());
            ++polls;
        }
    };
    std::thread a(poller), b(poller);

    int listed = 0;
    for (int round = 0; round < 40; ++round) {
        char* text = getAll();
        listed += text != nullptr;
        freeData(text);
        char name[128] = "V9_01020304";
        int port = 72;
        select(name, &port);
        if (round % 2 == 0) close();
        name[0] = '\0';
        port = -1;
        select(name, &port);
        if (round % 3 == 0) close();
    }
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(listed, 40);
    EXPECT_GT(polls.load(), 0);
    ports.clear();
    freeData(getAll());
}

}  // namespace

namespace {

// The device-type query writes the printer's name while the connection query reads it and a
// selection renames it, each on its own thread: every name read is one the printer had. The
// same for the first generation's query and the second's.
TEST(NameStress, DeviceTypeQueryBesideConnectionQueryAndRenames) {
    const struct {
        const char* what;
        int com;
        int protocol;
    } cases[] = {{"first generation", 73, 1}, {"second generation", 74, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SelectedPrinter printer("K6T", c.com, c.protocol);
        ASSERT_TRUE(printer.selected);
        auto select = printer.select;
        auto type = printer.type;
        auto connected = printer.connected;
        auto freeData = printer.freeData;
        const char* first = printer.name;
        EXPECT_EQ(SDK_FN(printer.lib, getProtocolVersion)(), c.protocol);

        // Names past the short-string size, so that a rename reallocates.
        const std::string names[] = {"K6T_12345678", "K6T_a_longer_name_of_the_same_printer",
                                     "K6T_an_even_longer_name_of_the_same_printer_for_the_heap"};
        std::atomic<bool> done{false};
        std::atomic<int> typeCalls{0};
        std::vector<std::string> seen;
        std::thread typer([&] {
            int code = 0;
            while (!done) {
                type(&code);
                ++typeCalls;
            }
        });
        std::thread reader([&] {
            while (!done) {
                if (char* text = connected()) {
                    seen.emplace_back(text);
                    freeData(text);
                }
            }
        });
        for (int round = 0; round < 30; ++round) {
            char name[128] = {};
            std::strncpy(name, names[round % 3].c_str(), sizeof name - 1);
            int p = c.com;
            select(name, &p);
        }
        done = true;
        typer.join();
        reader.join();
        EXPECT_GT(typeCalls.load(), 0);
        ASSERT_FALSE(seen.empty());
        for (const std::string& text : seen) {
            // The model name, the name listed at the start, or one the renames gave.
            bool known = text.find("\"name\":\"K6T\"") != std::string::npos ||
                         text.find("\"name\":\"" + std::string(first) + "\"") != std::string::npos;
            for (const std::string& n : names) known = known || text.find("\"name\":\"" + n + "\"") != std::string::npos;
            ASSERT_TRUE(known) << text;
        }
    }
}

}  // namespace

namespace {

// The device-type query writes the type code while other threads read it: a second device-type
// query and, on the K52 family, the connection query, which names the model by the code. Every
// code and name read is the printer's, never a half-written one (K52U is type 8, subtype 2).
TEST(TypeCodeStress, DeviceTypeQueriesBesideTheK52ConnectionQuery) {
    for (const int protocol : {1, 2}) {
        SCOPED_TRACE(protocol == 1 ? "first generation" : "second generation");
        SelectedPrinter printer("K52U", 74 + protocol, protocol);
        ASSERT_TRUE(printer.selected);
        auto type = printer.type;
        auto connected = printer.connected;
        auto freeData = printer.freeData;

        std::atomic<bool> done{false};
        std::atomic<int> wrongCodes{0}, names{0};
        std::vector<std::string> wrongNames;  // the reader's only
        auto typer = [&] {
            for (int i = 0; i < 40; ++i) {
                int code = 0;
                if (type(&code) && code != 2050) ++wrongCodes;
            }
        };
        std::thread reader([&] {
            while (!done) {
                if (char* text = connected()) {
                    if (std::string(text).find("\"name\":\"K52U\"") == std::string::npos) wrongNames.emplace_back(text);
                    ++names;
                    freeData(text);
                }
            }
        });
        std::thread second(typer);
        typer();
        second.join();
        done = true;
        reader.join();
        EXPECT_EQ(wrongCodes.load(), 0);
        EXPECT_GT(names.load(), 0);
        EXPECT_TRUE(wrongNames.empty()) << wrongNames.size() << " wrong, the first: " << wrongNames.front();
    }
}

}  // namespace
