/*
 * Sets up a dispatcher over a service whose SDK table points at functions linked into the test,
 * with a simulated printer behind them when a test asks for one. SetUp builds the request path,
 * startPrinter adds the simulator and a connected printer, and request sends a text through the
 * dispatcher. Console lines go to a list under a lock that consoleHas and clearConsole share.
 */
#include "SimServerFixture.h"

#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "server/DispatchTable.h"
#include "src/control/LastError.h"
#include "src/control/PrinterSelection.h"

namespace {

// Every bound name points at the export compiled into this test.
SdkApi inProcessSdk() {
    SdkApi api;
// Each listed name becomes one assignment, such as api.startJob = &::startJob;
#define QV_BIND_IN_PROCESS(name) api.name = &::name;
    QV_SDK_BOUND_EXPORTS(QV_BIND_IN_PROCESS)
#undef QV_BIND_IN_PROCESS
    return api;
}

}  // namespace

void SimServerFixture::SetUp() {
    // Short protocol waits that still leave a loaded machine room to answer in time.
    platform::Clock::setTimeScale(0.1);
    // The process id keeps test processes that run side by side from sharing one file.
    map = (std::filesystem::temp_directory_path() / ("qv-settings-" + std::to_string(getpid()))).string();
    setenv("QV_PORT_MAP", map.c_str(), 1);
    platform::Console::setSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lk(m_consoleLock);
        m_console.push_back(line);
    });
    service.sdk() = inProcessSdk();
    dispatcher = std::make_unique<RequestDispatcher>(service, DispatchTable::rows());
}

void SimServerFixture::TearDown() {
    // The printer is deselected and closed before the simulator stops. Both may be null, as a test
    // need not call startPrinter.
    PrinterSelection::select(nullptr);
    if (printer) printer->closePrinterConnect();
    printer.reset();
    if (sim) sim->stop();
    platform::Console::setSink(nullptr);
    unsetenv("QV_PORT_MAP");
    std::filesystem::remove(map);
    platform::Clock::setTimeScale(1.0);
    LastError::resetToLoadState();
}

void SimServerFixture::startPrinter(const std::string& model) {
    sim = std::make_unique<qvsim::SettledSim>(*qvsim::SimProfile::find(model));
    ASSERT_TRUE(sim->start(kCom, map));
    printer = std::make_shared<CqvPrinter>();
    ASSERT_TRUE(printer->connectPrinter("", kCom));
    printer->m_comPort = kCom;
    PrinterSelection::select(printer);
    service.printerSelected = true;
    // Drops the frames the connection caused, so that sent counts only what follows.
    sim->clearRecords();
}

void SimServerFixture::unplug() { sim->stop(); }

std::string SimServerFixture::request(const std::string& text) {
    std::string r = text;
    return dispatcher->dispatch(r);
}

bool SimServerFixture::consoleHas(const std::string& line) {
    std::lock_guard<std::mutex> lk(m_consoleLock);
    // Entries keep their newline, and only a whole line matches.
    for (const auto& l : m_console)
        if (l == line + "\n") return true;
    return false;
}

void SimServerFixture::clearConsole() {
    std::lock_guard<std::mutex> lk(m_consoleLock);
    m_console.clear();
}
