/*
 * Switches the selected printer, describes it as JSON, and tests a port with a temporary printer
 * object. Switching runs in a fixed order: settle the name and port, close the current connection,
 * swap the selection if the map has a match, wait, then connect. Most outcomes are also recorded
 * through LastError.
 */
#include "src/control/PrinterSelector.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "src/control/LastError.h"
#include "src/control/PrinterDiscovery.h"
#include "src/control/PrinterMap.h"
#include "src/control/PrinterSelection.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"

namespace {

// Between closing the old connection and opening the new one.
constexpr uint32_t kSettleMs = 50;

}  // namespace

bool PrinterSelector::select(char* name, size_t nameCapacity, int* port) {
    // A zero capacity is refused here because nameCapacity - 1 below would wrap to a huge value.
    if (!name || !port || nameCapacity == 0) return false;
    std::string wanted = name;
    if (wanted.empty() && *port == -1) {
        std::optional<printerInfo> first = PrinterMap::first();
        if (!first) return false;
        PrinterSelection::select(first->printer);
        // Leaves room for the zero: a 10-character name in an 8-byte buffer is cut to 7.
        const size_t n = std::min(first->name.size(), nameCapacity - 1);
        std::memcpy(name, first->name.data(), n);
        name[n] = '\0';
        *port = first->port;
        wanted = first->name;
    }
    LastError::set(true, 0, "no error!");
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, "g_printer is NULL!");
        return false;
    }
    const int comPort = *port;
    // Closed before the lookup, so the old connection is down even when the same object is
    // reconnected below.
    printer->closePrinterConnect();
    // With no match the current object stays selected and takes on the wanted name and port.
    if (std::optional<printerInfo> match = PrinterMap::find(wanted, comPort)) {
        printer = match->printer;
        PrinterSelection::select(printer);
    }
    printer->setPrinterName(wanted);
    printer->m_comPort = comPort;
    platform::Clock::sleepMs(kSettleMs);
    if (printer->connectPrinter(wanted, comPort)) {
        LastError::set(true, 0, "no error!");
        return true;
    }
    // The selection is not rolled back: the printer stays selected, unconnected, under its new
    // name and port.
    LastError::set(false, 23, "error:initPrinterConnect!");
    return false;
}

bool PrinterSelector::describe(std::string& text) {
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, "select printer connect first!");
        return false;
    }
    Json::Value doc;
    doc["name"] = printer->getConnectPrinter();
    doc["port"] = printer->m_comPort.load();
    text = Json::FastWriter().write(doc);
    return true;
}

bool PrinterSelector::check(const std::string& typeText, int port) {
    // The probe opens the port itself, so it runs only while no printer is selected.
    if (PrinterSelection::current()) {
        LastError::set(false, 23, "close printer connect first!");
        return false;
    }
    LastError::set(true, 0, "no error!");
    bool listed = false;
    // Only the first-generation families answer the probe's handshake ("R7" also covers R7T).
    for (const char* family : {"K6T", "K40", "R7"}) listed = listed || typeText.find(family) != std::string::npos;
    if (listed) {
        // The flag is reused: it first meant a known family, and from here on that the port is
        // present on this machine.
        listed = false;
        for (const serial::PortInfo& p : serial::listPorts()) {
            listed = listed || PrinterDiscovery::portNumber(p.portName) == port;
        }
    }
    if (!listed) {
        LastError::set(false, 23, "con't find printer!");
        return false;
    }
    // A local object that never enters the map or the selection, so it is closed by hand below,
    // after a failed connect too.
    cPrinter probe;
    const bool connected = probe.connectPrinter("", port);
    if (connected) {
        LastError::set(true, 0, "printer connect ok!");
    } else {
        LastError::set(false, 23, "open printer error!");
    }
    probe.closePrinterConnect();
    return connected;
}
