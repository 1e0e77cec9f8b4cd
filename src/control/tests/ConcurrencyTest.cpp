// The exports that change the printer list and the selection running beside the pollers'
// exports: no printer object may be destroyed while another thread works on it (run it in the
// sanitizer tree).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "SdkLibrary.h"
#include "SimPorts.h"

namespace {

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
