// Exports of the record, memory, printer list and selection.
#include <cstdlib>
#include <optional>

#include "src/control/ExportFrame.h"
#include "src/control/PrinterDiscovery.h"
#include "src/control/PrinterMap.h"
#include "src/control/PrinterSelector.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/log/Log.h"

using namespace sdk;

extern "C" {

PrintLastError* getPrintLastError(void) { return const_cast<PrintLastError*>(LastError::snapshotForCaller()); }

char* getAllPrinters(void) {
    QV_LOG_INFO << "getAllPrinters";
    // Takes the change lock itself, only while it publishes what it found. Its probes report to a
    // record of their own; other clients' exports go on beside them.
    std::optional<std::string> list;
    PrintError outcome;
    {
        LastError::OwnRecord probing;
        list = PrinterDiscovery::refresh();
        outcome = probing.outcome();
    }
    LastError::set(outcome);
    return list ? dupText(*list) : nullptr;
}

// See kSelectPrinterNameCapacity for the bound of the name written back.
// The exports that change the selection wait for a running discovery's check of the printers it
// holds, which may be reconnecting the printer they connect or close. Only a name and port that
// no held printer has wait for the whole discovery: its probes may be opening that port.
bool selectPrinter(char* name, int* index) {
    const bool held = name && index && ((*name == '\0' && *index == -1) || PrinterMap::find(name, *index));
    auto quiet = held ? PrinterDiscovery::waitForHeldCheck() : PrinterDiscovery::waitForQuiet();
    auto changes = PrinterMap::lockChanges();
    return PrinterSelector::select(name, kSelectPrinterNameCapacity, index);
}

char* getConnectPrinter(void) {
    // Without the change lock, which a selection holds through its connection: the printer's
    // name and port are read under their own locks.
    std::string text;
    return PrinterSelector::describe(text) ? dupText(text) : nullptr;
}

bool closePrinter(void) {
    auto quiet = PrinterDiscovery::waitForHeldCheck();
    resetRecord();
    auto changes = PrinterMap::lockChanges();
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, 23, kSelectFirst);
        return false;
    }
    stopPrint();
    cancleUpdateFirmware();
    PrinterMap::remove(printer.get());
    PrinterSelection::select(nullptr);
    // The object is closed and destroyed with the last reference: here, unless another export
    // is still working on it, in which case that export's return closes it.
    printer.reset();
    return true;
}

bool checkPrinterStatus(const char* name, int comPort) {
    auto quiet = PrinterDiscovery::waitForQuiet();
    auto changes = PrinterMap::lockChanges();
    return PrinterSelector::check(name ? name : "", comPort);
}

}  // extern "C"
