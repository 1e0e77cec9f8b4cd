#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class cPrinter;

// One printer the library holds: the object, and the name and COM port it is listed under.
struct printerInfo {
    std::shared_ptr<cPrinter> printer;
    std::string name;
    int port = 0;
};

// Every printer object that discovery built. The map shares ownership of each object with the
// selection and with any export still working on it, so dropping an entry never destroys an
// object in use: the last owner closes its connection and destroys it.
//
// Entries are kept ordered by name, then port, then arrival, so the first printer is the first
// member of the printer-list text. All functions are thread-safe (one short internal lock).
class PrinterMap {
public:
    // Shared ownership of a new printer object whose last owner closes and destroys it.
    static std::shared_ptr<cPrinter> own(std::unique_ptr<cPrinter> printer);

    // A copy of the entries in order.
    static std::vector<printerInfo> entries();
    static void add(printerInfo entry);
    // Drops the entry of the object; false when it has none.
    static bool remove(const cPrinter* printer);
    static bool hasPort(int port);
    static bool empty();
    static std::optional<printerInfo> first();
    // The first entry with exactly this name and port.
    static std::optional<printerInfo> find(const std::string& name, int port);

    // Serialises the exports that change the map or the selection (listing, selecting, closing),
    // so that two of them never probe the same port or switch the selection under each other.
    // Exports that only use the selected printer do not take it.
    [[nodiscard]] static std::unique_lock<std::mutex> lockChanges();
};
