#pragma once
// The server's request path against a simulated first-generation printer: the dispatcher and the
// request handlers call the library's export code (compiled into the test), which drives a
// CqvPrinter over a pseudo-terminal to the simulator. Protocol waits are scaled down.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "tools/qvPrinterSim/SettledSim.h"

class SimServerFixture : public ::testing::Test {
protected:
    static constexpr int kCom = 47;

    void SetUp() override;
    void TearDown() override;

    // Starts the simulator (a K6T unless `model` says otherwise), connects a printer object to it
    // and selects it in the library.
    void startPrinter(const std::string& model = "K6T");
    // Stops the simulator: the printer's port goes away as when the cable is pulled.
    void unplug();

    // The reply text the dispatcher gives the request (empty: no reply).
    std::string request(const std::string& text);
    bool consoleHas(const std::string& line);
    void clearConsole();
    // Frames of one command the simulator received since the last clearRecords (SettledSim:
    // once it has taken in what the requests before wrote).
    size_t sent(uint8_t command) const { return sim->frames(command).size(); }

    cQvPrinterService service;
    std::unique_ptr<RequestDispatcher> dispatcher;
    std::unique_ptr<qvsim::SettledSim> sim;
    std::shared_ptr<CqvPrinter> printer;
    std::string map;

private:
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
};
