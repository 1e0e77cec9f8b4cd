#pragma once
#include <memory>

class cPrinter;

// The selected printer. An export takes a shared reference at entry and works on it until it
// returns, so closing or replacing the selection never destroys an object another thread is using.
class PrinterSelection {
public:
    // The selected printer, or null. Non-blocking (a short internal lock); any thread.
    static std::shared_ptr<cPrinter> current();
    // Replaces the selection (null: none).
    static void select(std::shared_ptr<cPrinter> printer);
};
