/*
 * Keeps the process-wide sorted list of printers behind one mutex. Lookups return copies whose
 * shared pointers keep the printer alive after the lock is released, even if another thread
 * removes the entry. A second mutex, handed out by lockChanges, covers longer sequences of calls;
 * since the two are separate, its holder can still call every other function here.
 */
#include "src/control/PrinterMap.h"

#include <algorithm>

#include "src/printer/cPrinter.h"

namespace {

std::mutex g_lock;
std::vector<printerInfo> g_printerMap;
std::mutex g_changes;

// Must stay a strict ordering, false for equal entries, because upper_bound relies on it.
bool before(const printerInfo& a, const printerInfo& b) {
    if (a.name != b.name) return a.name < b.name;
    return a.port < b.port;
}

}  // namespace

std::shared_ptr<cPrinter> PrinterMap::own(std::unique_ptr<cPrinter> printer) {
    // The deleter also runs for a shared_ptr built from a null pointer, so the caller must pass a
    // real object.
    return std::shared_ptr<cPrinter>(printer.release(), [](cPrinter* p) {
        p->closePrinterConnect();
        delete p;
    });
}

std::vector<printerInfo> PrinterMap::entries() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_printerMap;
}

void PrinterMap::add(printerInfo entry) {
    std::lock_guard<std::mutex> lk(g_lock);
    // After every entry that does not sort behind it: equal names keep their arrival order.
    auto at = std::upper_bound(g_printerMap.begin(), g_printerMap.end(), entry, before);
    g_printerMap.insert(at, std::move(entry));
}

bool PrinterMap::remove(const cPrinter* printer) {
    printerInfo dropped;  // released after the lock: its object may be closed and destroyed
    {
        std::lock_guard<std::mutex> lk(g_lock);
        // The address is only compared, never dereferenced.
        auto it = std::find_if(g_printerMap.begin(), g_printerMap.end(),
                               [printer](const printerInfo& e) { return e.printer.get() == printer; });
        if (it == g_printerMap.end()) return false;
        dropped = std::move(*it);
        g_printerMap.erase(it);
    }
    return true;
}

bool PrinterMap::hasPort(int port) {
    std::lock_guard<std::mutex> lk(g_lock);
    return std::any_of(g_printerMap.begin(), g_printerMap.end(), [port](const printerInfo& e) { return e.port == port; });
}

bool PrinterMap::empty() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_printerMap.empty();
}

std::optional<printerInfo> PrinterMap::first() {
    std::lock_guard<std::mutex> lk(g_lock);
    if (g_printerMap.empty()) return std::nullopt;
    return g_printerMap.front();
}

std::optional<printerInfo> PrinterMap::find(const std::string& name, int port) {
    std::lock_guard<std::mutex> lk(g_lock);
    for (const printerInfo& e : g_printerMap) {
        if (e.name == name && e.port == port) return e;
    }
    return std::nullopt;
}

// The caller holds the lock for as long as it keeps the returned object. The mutex is not
// recursive, so a thread that has it must not ask again.
std::unique_lock<std::mutex> PrinterMap::lockChanges() { return std::unique_lock<std::mutex>(g_changes); }
