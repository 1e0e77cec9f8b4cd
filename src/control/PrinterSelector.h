#pragma once
#include <cstddef>
#include <string>

// The selection exports' work on the printer map and the selected printer. Callers hold
// PrinterMap::lockChanges() around every call.
class PrinterSelector {
public:
    // selectPrinter: with an empty name and port -1 takes the map's first printer and writes its
    // name (cut to nameCapacity bytes with the zero) and port back; then closes the selected
    // printer, selects the entry with this name and port (or keeps the current object), names
    // it so and connects it. The printer keeps its whole name whatever the buffer holds.
    static bool select(char* name, size_t nameCapacity, int* port);
    // getConnectPrinter's text {"name":...,"port":...} with a line feed, or nothing without a
    // selected printer (record set).
    static bool describe(std::string& text);
    // checkPrinterStatus: whether a first-generation printer answers on the port while none is
    // selected. Nothing is kept.
    static bool check(const std::string& typeText, int port);
};
