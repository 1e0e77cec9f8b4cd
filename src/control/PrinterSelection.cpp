/*
 * Holds the one selected printer under a mutex and hands out shared references, so callers work on
 * it without the lock.
 */
#include "src/control/PrinterSelection.h"

#include <mutex>

namespace {
std::mutex g_lock;
std::shared_ptr<cPrinter> g_printer;
}  // namespace

std::shared_ptr<cPrinter> PrinterSelection::current() {
    std::lock_guard<std::mutex> lk(g_lock);
    return g_printer;
}

void PrinterSelection::select(std::shared_ptr<cPrinter> printer) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_printer = std::move(printer);
}
