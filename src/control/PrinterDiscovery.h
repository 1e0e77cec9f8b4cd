#pragma once
#include <optional>
#include <string>
#include <vector>

#include "src/control/PrinterMap.h"

// Finds the printers attached to the computer and keeps the printer map in step with the ports
// that exist: held printers whose port is gone (or that stop answering) are dropped, new ports
// of the maker's USB-to-serial bridges are probed, and each printer found gets an object of the
// class the factory chooses for its model and protocol generation.
//
// Printers driven through the print spooler are found among the online queues by their model
// names (SpoolerDiscovery) and listed with port 0.
//
// Callers hold PrinterMap::lockChanges() around every call.
class PrinterDiscovery {
public:
    // The bridges whose ports are probed: the first is the one the console line names.
    static const std::vector<std::string>& usbHardwareIds();
    // "COM12" -> 12: the name less its first three characters read as a decimal number (0 when
    // it does not start with one).
    static int portNumber(const std::string& portName);

    // The work of getAllPrinters: checks the held printers, discovers new ones, selects the
    // first printer when none is selected, and returns the list text; nothing (with the record
    // set to "no device connect!") when no printer is held.
    static std::optional<std::string> refresh();
    // Probes the accepted ports that have no printer yet and adds the printers found, then
    // brings the spooler printers in step with the online queues.
    static void discoverPrinters();
    // {"<name>":"<port>",...} without blanks, built with the JSON writer (names are escaped).
    static std::string listText(const std::vector<PrinterEntry>& entries);

private:
    static void checkHeldPrinters();
    static void probePort(int port);
};
