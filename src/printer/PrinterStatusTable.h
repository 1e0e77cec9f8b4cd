#pragma once
#include <cstdint>
#include <optional>

// The status byte of a printer's error frame and the SDK error it becomes.
struct PrinterStatusEntry {
    unsigned status;
    int32_t code;
    const char* text;
};

class PrinterStatusTable {
public:
    // The entry for status, or nothing when the status is not one the printers report.
    static std::optional<PrinterStatusEntry> find(unsigned status);
};
