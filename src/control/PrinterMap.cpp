#include "src/control/PrinterMap.h"

#include <algorithm>

#include "src/printer/cPrinter.h"

namespace {

std::mutex g_lock;
std::vector<PrinterEntry> g_entries;
std::mutex g_changes;

bool before(const PrinterEntry& a, const PrinterEntry& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.port < b.port;
}

}  // namespace

std::shared_ptr<cPrinter> PrinterMap::own(std::unique_ptr<cPrinter> printer) {
    return std::shared_ptr<cPrinter>(printer.release(), [](cPrinter* p) {
        p->closePrinterConnect();
        delete p;
    });
}

std::vector<PrinterEntry> PrinterMap::entries() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_entries;
}

void PrinterMap::add(PrinterEntry entry) {
    std::lock_guard<std::mutex> lk(g_lock);
    // After every entry that does not sort behind it: equal names keep their arrival order.
    auto at = std::upper_bound(g_entries.begin(), g_entries.end(), entry, before);
    g_entries.insert(at, std::move(entry));
}

bool PrinterMap::remove(const cPrinter* printer) {
    PrinterEntry dropped;  // released after the lock: its object may be closed and destroyed
    {
        std::lock_guard<std::mutex> lk(g_lock);
        auto it = std::find_if(g_entries.begin(), g_entries.end(),
                               [printer](const PrinterEntry& e) { return e.printer.get() == printer; });
        if (it == g_entries.end()) return false;
        dropped = std::move(*it);
        g_entries.erase(it);
    }
    return true;
}

bool PrinterMap::hasPort(int port) {
    std::lock_guard<std::mutex> lk(g_lock);
    return std::any_of(g_entries.begin(), g_entries.end(), [port](const PrinterEntry& e) { return e.port == port; });
}

bool PrinterMap::empty() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_entries.empty();
}

std::optional<PrinterEntry> PrinterMap::first() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (g_entries.empty()) return std::nullopt;
    return g_entries.front();
}

std::optional<PrinterEntry> PrinterMap::find(const std::string& name, int port) {
    std::lock_guard<std::mutex> lk(g_lock);
    for (const PrinterEntry& e : g_entries) {
        if (e.name == name && e.port == port) return e;
    }
    return std::nullopt;
}

std::unique_lock<std::mutex> PrinterMap::lockChanges() { return std::unique_lock<std::mutex>(g_changes); }
