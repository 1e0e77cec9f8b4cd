/*
 * Gives each test a temporary folder, a captured console and, on request, a live printer. SetUp
 * prepares the folder and the capture without a printer, so tests of the unselected state use the
 * fixture as it is. selectSimPrinter then starts the simulator, connects over the port map and
 * makes the printer current for the exports. TearDown undoes this from the selection down to the
 * folder.
 */
#pragma once
// The exports compiled into the test itself, over a first-generation printer that is connected
// to the simulator on a pseudo-terminal and selected as the library would select it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/control/PrinterSelection.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "tools/qvPrinterSim/SettledSim.h"

class SimSelection : public ::testing::Test {
protected:
    // The simulator's start and the printer's connect must name the same port number, so both take
    // it from here.
    static constexpr int kCom = 47;

    void SetUp() override {
        platform::Clock::setTimeScale(0.1);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("qv-transfer-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        m_map = dir / "ports";
        m_previousSink = platform::Console::setSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lk(m_consoleLock);
            m_console.push_back(line);
        });
    }
    void TearDown() override {
        PrinterSelection::select(nullptr);
        // Null in a test that never called selectSimPrinter. The connection is closed while the
        // simulator still runs at the other end.
        if (printer) printer->closePrinterConnect();
        printer.reset();
        if (sim) sim->stop();
        platform::Console::setSink(m_previousSink);
        std::filesystem::remove_all(dir);
        platform::Clock::setTimeScale(1.0);
    }

    // Starts the simulator as a K6T (changed by `change`), connects a printer and selects it.
    void selectSimPrinter(const std::function<void(qvsim::SimProfile&)>& change = {}) {
        auto profile = *qvsim::SimProfile::find("K6T");
        if (change) change(profile);
        sim = std::make_unique<qvsim::SettledSim>(profile);
        ASSERT_TRUE(sim->start(kCom, m_map.string()));
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        printer = std::make_shared<CqvPrinter>();
        ASSERT_TRUE(printer->connectPrinter("", kCom));
        unsetenv("QV_PORT_MAP");
        PrinterSelection::select(printer);
        // Drops what the connect exchange left behind, so a test that sends one status frame finds
        // exactly one.
        sim->clearRecords();
        LastError::set(true, 0, "no error!");
    }

    static void expectRecord(bool success, int code, const std::string& text, const std::string& where = "") {
        EXPECT_EQ(LastError::success(), success) << where;
        EXPECT_EQ(LastError::code(), code) << where;
        EXPECT_EQ(LastError::text(), text) << where;
    }
    std::vector<std::string> console() {
        std::lock_guard<std::mutex> lk(m_consoleLock);
        return m_console;
    }
    // A file of the given bytes in the test's folder.
    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes);

    std::filesystem::path dir;
    std::unique_ptr<qvsim::SettledSim> sim;
    std::shared_ptr<CqvPrinter> printer;

private:
    std::filesystem::path m_map;
    platform::Console::Sink m_previousSink;
    std::mutex m_consoleLock;
    std::vector<std::string> m_console;
};

inline std::string SimSelection::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path p = dir / name;
    FILE* f = std::fopen(p.c_str(), "wb");
    // An empty vector's data() may be null, so nothing is written; opening the file has already
    // created it with zero bytes.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p.string();
}
