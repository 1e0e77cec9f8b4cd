#include "src/control/PrinterDiscovery.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/control/PrinterFactory.h"
#include "src/control/PrinterSelection.h"
#include "src/control/SdkState.h"
#include "src/control/SpoolerDiscovery.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

// Pauses before a port that did not answer is probed again: doubled with each failure in a row.
constexpr uint32_t kFirstRetryPauseMs = 4000;
constexpr uint32_t kLongestRetryPauseMs = 32000;

// A port whose printer did not answer: how often in a row, and when it may be probed again.
struct Retry {
    int failures = 0;
    uint64_t notBeforeMs = 0;
};

// One discovery at a time; what follows is read and written only under it.
std::mutex g_discovery;
// Held while a discovery checks (and reconnects) the printers it holds: the exports that connect,
// close or drop held printers wait for this part only, not for the probes of other ports.
std::mutex g_heldCheck;
std::map<int, Retry> g_retries;
// The name each port was last listed under.
std::map<int, std::string> g_portNames;

bool accepted(const std::string& hardwareId) {
    const auto& ids = PrinterDiscovery::usbHardwareIds();
    return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) { return hardwareId.find(id) != std::string::npos; });
}

std::set<int> listedPortNumbers() {
    std::set<int> numbers;
    for (const serial::PortInfo& p : serial::listPorts()) numbers.insert(PrinterDiscovery::portNumber(p.portName));
    return numbers;
}

void noteFailure(int port) {
    Retry& r = g_retries[port];
    ++r.failures;
    r.notBeforeMs = platform::Clock::tickMs() + platform::Clock::scaled(PrinterDiscovery::retryPauseMs(r.failures));
}

bool waitingToRetry(int port) {
    auto it = g_retries.find(port);
    return it != g_retries.end() && platform::Clock::tickMs() < it->second.notBeforeMs;
}

}  // namespace

const std::vector<std::string>& PrinterDiscovery::usbHardwareIds() {
    static const std::vector<std::string> g_usbHardwareIds = {"VID_1A86&PID_7523", "VID_0483&PID_5740",
                                                              "VID_28E9&PID_018A"};
    return g_usbHardwareIds;
}

int PrinterDiscovery::portNumber(const std::string& portName) {
    if (portName.size() <= 3) return 0;
    long value = 0;
    for (size_t i = 3; i < portName.size() && std::isdigit(static_cast<unsigned char>(portName[i])); ++i) {
        value = value * 10 + (portName[i] - '0');
        if (value > 1000000) return 0;  // no COM port has such a number
    }
    return static_cast<int>(value);
}

std::unique_lock<std::mutex> PrinterDiscovery::waitForQuiet() { return std::unique_lock<std::mutex>(g_discovery); }

std::unique_lock<std::mutex> PrinterDiscovery::waitForHeldCheck() { return std::unique_lock<std::mutex>(g_heldCheck); }

uint32_t PrinterDiscovery::retryPauseMs(int failures) {
    uint32_t pause = kFirstRetryPauseMs;
    for (int i = 1; i < failures && pause < kLongestRetryPauseMs; ++i) pause *= 2;
    return std::min(pause, kLongestRetryPauseMs);
}

std::optional<std::string> PrinterDiscovery::refresh() {
    std::lock_guard<std::mutex> one(g_discovery);
    const std::set<int> listed = listedPortNumbers();
    // A port that went away starts afresh when it comes back: a printer plugged in is probed at once.
    for (auto it = g_retries.begin(); it != g_retries.end();) {
        it = listed.count(it->first) ? std::next(it) : g_retries.erase(it);
    }
    {
        std::lock_guard<std::mutex> held(g_heldCheck);
        checkHeldPrinters(listed);
    }
    QV_LOG_INFO << "findDevice";
    discoverPrinters();
    auto changes = PrinterMap::lockChanges();
    std::vector<printerInfo> entries = PrinterMap::entries();
    if (entries.empty()) {
        LastError::set(false, 23, "no device connect!");
        return std::nullopt;
    }
    if (!PrinterSelection::current()) {
        // Selected without reconnecting: the printer was connected when it was found.
        const printerInfo& first = entries.front();
        first.printer->setPrinterName(first.name);
        first.printer->m_comPort = first.port;
        PrinterSelection::select(first.printer);
    }
    std::string text = listText(entries);
    LastError::set(true, 0, "no error!");
    return text;
}

void PrinterDiscovery::checkHeldPrinters(const std::set<int>& listed) {
    for (const printerInfo& e : PrinterMap::entries()) {
        const bool found = listed.count(e.port) != 0;
        const bool busy = g_commitBusy.load();
        const bool selected = e.printer == PrinterSelection::current();
        QV_LOG_INFO << "isFind: " << (found ? 1 : 0);
        if (!found && !busy) {
            QV_LOG_INFO << "g_printer == mapIter->first";
            if (selected) {
                QV_LOG_INFO << "initPrinterConnect";
                if (e.printer->connectPrinter(e.name, e.port)) continue;
            }
            QV_LOG_INFO << "closePrinterConnect 1";
        } else {
            if (selected) continue;
            QV_LOG_INFO << "initPrinterConnect 2";
            if (e.printer->connectPrinter(e.name, e.port) || busy) continue;
            QV_LOG_INFO << "closePrinterConnect 2";
        }
        if (found) noteFailure(e.port);
        auto changes = PrinterMap::lockChanges();
        const bool selectedNow = e.printer == PrinterSelection::current();
        // Selected by a client while it was being tried: the selection connected it, it stays.
        if (selectedNow && !selected) continue;
        if (selectedNow) PrinterSelection::select(nullptr);
        // The object is closed and destroyed by its last owner: here, at the end of this loop
        // step, unless an export still works on it.
        PrinterMap::remove(e.printer.get());
    }
}

void PrinterDiscovery::discoverPrinters() {
    for (const serial::PortInfo& p : serial::listPorts()) {
        platform::Console::line(p.hardwareId);
        platform::Console::line(usbHardwareIds().front());
        if (!accepted(p.hardwareId)) continue;
        const int port = portNumber(p.portName);
        if (PrinterMap::hasPort(port)) continue;
        if (waitingToRetry(port)) {
            QV_LOG_INFO << "COM" << port << " did not answer lately, probed later";
            continue;
        }
        std::optional<printerInfo> found = probePort(port);
        if (!found) continue;
        auto changes = PrinterMap::lockChanges();
        if (!PrinterMap::hasPort(port)) PrinterMap::add(std::move(*found));
    }
    auto changes = PrinterMap::lockChanges();
    SpoolerDiscovery::discover();
}

std::optional<printerInfo> PrinterDiscovery::probePort(int port) {
    auto probe = std::make_unique<cPrinter>();
    if (!probe->connectPrinter("", port)) {
        QV_LOG_INFO << "no printer answers on COM" << port << ", skipped";
        probe->closePrinterConnect();
        noteFailure(port);
        return std::nullopt;
    }
    g_retries.erase(port);
    ProbeFacts facts;
    probe->getDeviceType(&facts.typeText);
    platform::Console::line("device type:" + facts.typeText);
    facts.version = probe->getProtocolVersion();
    facts.typeCode = probe->m_typeCode;
    cPrinter* prober = probe.get();
    facts.firmwareVersion = [prober] {
        std::string text;
        prober->getSoftwareVersion(text);
        return PrinterFactory::leadingNumber(text);
    };
    const FactoryRow* row = PrinterFactory::find(facts);
    if (!row || row->action == FactoryRow::Action::Skip) {
        QV_LOG_INFO << "no printer class for type \"" << facts.typeText << "\" version " << facts.version << " on COM"
                    << port << ", skipped";
        probe->closePrinterConnect();
        return std::nullopt;
    }
    const std::string prefix = PrinterFactory::prefixFor(*row, facts.typeText);
    std::unique_ptr<cPrinter> printer;
    if (row->action == FactoryRow::Action::KeepProbe) {
        printer = std::move(probe);
    } else {
        probe->closePrinterConnect();
        probe.reset();
        if (row->takesTypeCode) QV_LOG_INFO << "printerName == " << facts.typeText << "begin";
        printer = row->make();
        if (row->takesTypeCode) printer->m_typeCode = facts.typeCode;
    }
    if (!printer->connectPrinter("", port)) {
        if (row->takesTypeCode) QV_LOG_INFO << "printerName == " << facts.typeText << " fail";
        QV_LOG_INFO << row->className << " does not connect on COM" << port << ", skipped";
        printer->closePrinterConnect();
        return std::nullopt;
    }
    std::string name = prefix;
    std::string serialNumber;
    if (printer->getPrinterSn(&serialNumber)) {
        name += "_" + serialNumber;
    } else if (auto known = g_portNames.find(port);
               known != g_portNames.end() && known->second.rfind(prefix + "_", 0) == 0) {
        // The identity did not read: the same model on the same port keeps the name clients know.
        QV_LOG_INFO << "serial number of COM" << port << " unread, listed as before: " << known->second;
        name = known->second;
    }
    g_portNames[port] = name;
    if (row->takesTypeCode) QV_LOG_INFO << "printerName == " << facts.typeText << " end";
    return printerInfo{PrinterMap::own(std::move(printer)), name, port};
}

std::string PrinterDiscovery::listText(const std::vector<printerInfo>& entries) {
    Json::Value list(Json::objectValue);
    for (const printerInfo& e : entries) list[e.name] = std::to_string(e.port);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, list);
}
