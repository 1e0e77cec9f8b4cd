#pragma once
#include <map>
#include <string>

// Discovery of the spooler-driven printers: every online queue whose shown name contains a
// model name of the family gets a wyPrinter in the printer map (port 0, not connected); a held
// one whose queue is no longer online is dropped (and unselected). Callers hold
// PrinterMap::lockChanges().
class SpoolerDiscovery {
public:
    // enumOnlinePrinters, then syncWyPrinters for each model name in turn.
    static void discover();
    // The creations and removals for one model name against the online list (name -> device).
    static void syncWyPrinters(const std::map<std::string, std::string>& onlinePrinters, const std::string& model);
};
