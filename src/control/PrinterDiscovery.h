#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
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
// Probing and reconnecting talk to printers for seconds when a port is silent, so they run with
// no lock that other exports take: one discovery runs at a time (its own lock), and its outcome
// is published in short steps under PrinterMap::lockChanges(). Work on a held printer waits only
// for the check of the held printers (waitForHeldCheck), not for the probes of other ports. A port whose printer did not
// answer is probed again only after a pause that grows with each failure. A port keeps the name
// it was listed under when a later probe cannot read the printer's identity.
class PrinterDiscovery {
public:
    // The bridges whose ports are probed: the first is the one the console line names.
    static const std::vector<std::string>& usbHardwareIds();
    // "COM12" -> 12: the name less its first three characters read as a decimal number (0 when
    // it does not start with one).
    static int portNumber(const std::string& portName);

    // The work of getAllPrinters: checks the held printers, discovers new ones, selects the
    // first printer when none is selected, and returns the list text; nothing (with the record
    // set to "no device connect!") when no printer is held. Blocks for the exchanges with the
    // printers; the caller holds no lock of the library.
    static std::optional<std::string> refresh();
    // Holds off discovery: waits for a running one to end (blocks for its exchanges, the probes
    // of silent ports included).
    [[nodiscard]] static std::unique_lock<std::mutex> waitForQuiet();
    // Holds off only discovery's check of the printers it holds (their reconnection), not its
    // probes of ports without a printer: enough for working on a printer the map holds.
    [[nodiscard]] static std::unique_lock<std::mutex> waitForHeldCheck();
    // The pause before a port that failed `failures` times in a row is probed again (unscaled ms).
    static uint32_t retryPauseMs(int failures);
    // {"<name>":"<port>",...} without blanks, built with the JSON writer (names are escaped).
    static std::string listText(const std::vector<printerInfo>& entries);

private:
    static void checkHeldPrinters(const std::set<int>& listed);
    static void discoverPrinters();
    // The printer on the port, connected and named, or null.
    static std::optional<printerInfo> probePort(int port);
};
