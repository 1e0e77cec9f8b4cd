#include "src/printer/PrinterStatusTable.h"

namespace {

// Status 9 is the printer's own time-out and becomes 16, not 9 (9 is "printer busy" on our side);
// statuses 10 and 12 are both a failed RFID write.
constexpr PrinterStatusEntry kTable[] = {
    {1, 1, "Box open"},
    {2, 2, "No paper"},
    {3, 3, "Low voltage"},
    {4, 4, "Battery unnormal"},
    {5, 5, "Handle stop"},
    {6, 6, "Data error"},
    {7, 7, "High temprature"},
    {8, 8, "Page out error"},
    {9, 16, "time out"},
    {10, 20, "rfid write error"},
    {11, 27, "page out"},
    {12, 20, "rfid write error"},
    {13, 29, "RFID tag detected but EPC instruction not sent"},
    {14, 13, "can't search carbon bands"},
    {15, 12, "printer head loose"},
};

}  // namespace

std::optional<PrinterStatusEntry> PrinterStatusTable::find(unsigned status) {
    for (const auto& e : kTable)
        if (e.status == status) return e;
    return std::nullopt;
}
