// Exports of the record, memory, printer list and selection.
#include <cstdlib>

#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"

using namespace sdk;

extern "C" {

PrintLastError* getPrintLastError(void) { return const_cast<PrintLastError*>(LastError::snapshotForCaller()); }

void freeData(void* p) { std::free(p); }

void freeDatas(void** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) std::free(list[i]);
    std::free(list);
}

// Printer discovery is not available yet: no printer can be listed or selected.
char* getAllPrinters(void) {
    resetRecord();
    LastError::set(false, 23, "no device connect!");
    return nullptr;
}

bool selectPrinter(char*, int*) {
    resetRecord();
    if (!PrinterSelection::current()) {
        LastError::set(false, 23, "g_printer is NULL!");
        return false;
    }
    return true;
}

char* getConnectPrinter(void) {
    return withPrinter<char*>(false, {23}, nullptr, [](cPrinter& p) { return dupText(p.getConnectPrinter()); });
}

bool closePrinter(void) {
    return withPrinter(true, {23}, false, [](cPrinter& p) {
        p.closePrinterConnect();
        PrinterSelection::select(nullptr);
        return true;
    });
}

bool checkPrinterStatus(const char* name, int) {
    if (PrinterSelection::current()) {
        LastError::set(false, 23, "close printer connect first!");
        return false;
    }
    resetRecord();
    const std::string t = name ? name : "";
    if (t.find("K6T") == std::string::npos && t.find("K40") == std::string::npos && t.find("R7") == std::string::npos) {
        LastError::set(false, 23, "con't find printer!");
        return false;
    }
    // No serial port can be listed yet.
    LastError::set(false, 23, "con't find printer!");
    return false;
}

}  // extern "C"
