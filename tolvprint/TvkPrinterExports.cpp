// The printer exports: opening, state, printer data values and the printer list.
#include <cstring>

#include "CTolvprint.h"
#include "ExportLock.h"
#include "Tolvprint.h"

using namespace tolv;

extern "C" {

// Printer
int TvkOpenPrinter(const char* printerName) {
    return locked([&](CTolvprint& e) { return e.OpenPrinter(printerName); });
}
int TvkClosePrinter(void) { return locked([](CTolvprint& e) { return e.ClosePrinter(); }); }
int TvkIsPrinterOpened(void) {
    // The state is read from the name the engine holds, so kOk says that a printer was opened, not
    // that it answers.
    return locked([](CTolvprint& e) { return e.printerName.empty() ? int{kNoPrinter} : int{kOk}; });
}
int TvkIsPrinterOnline(void) { return locked([](CTolvprint& e) { return e.IsPrinterOnline(); }); }
int TvkGetPrinterName(char* buffer) {
    return locked([&](CTolvprint& e) {
        // The buffer is tested first, so a null one gives kBadArgument even when no printer is
        // open.
        if (!buffer) return int{kBadArgument};
        if (e.printerName.empty()) return int{kNoPrinter};
        std::memcpy(buffer, e.printerName.c_str(), e.printerName.size() + 1);
        return int{kOk};
    });
}
int TvkGetParam(int id, int* value) { return locked([&](CTolvprint& e) { return e.GetParam(id, value); }); }
int TvkSetParam(int id, int value) { return locked([&](CTolvprint& e) { return e.SetParam(id, value); }); }
int TvkShowProperty(const char* printerName, int preferences) {
    return locked([&](CTolvprint& e) { return e.ShowProperty(printerName, preferences); });
}
int TvkGetPrinters(char* buffer, int size, int onlySupported) {
    // The int flag becomes a bool here: 0 is false and other values, -1 included, are true.
    return locked([&](CTolvprint& e) { return e.GetPrinters(buffer, size, onlySupported != 0); });
}
// This and the next export take the lock inside TvkGetPrinters and differ only in the filter flag
// they pass.
int TvkGetAllPrinters(char* buffer, int size) { return TvkGetPrinters(buffer, size, 0); }
int TvkGetSupportedPrinters(char* buffer, int size) { return TvkGetPrinters(buffer, size, 1); }

}  // extern "C"
