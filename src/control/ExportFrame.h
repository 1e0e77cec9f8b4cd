#pragma once
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/control/LastError.h"
#include "unit/buffers/BufferExports.h"
#include "src/control/PrinterSelection.h"
#include "src/printer/cPrinter.h"

// The steps every printer export shares: reset the record, refuse without a selected printer,
// forward to the selected printer object.
namespace sdk {

inline constexpr const char* kSelectFirst = "select printer connect first!";
inline constexpr const char* kNotConnect = "printer not connect!";

inline void resetRecord() { LastError::set(true, 0, "no error!"); }

// What an export stores when no printer is selected.
struct NoPrinter {
    int32_t code;
    const char* text = kSelectFirst;
};

// Resets the record when asked, stores noPrinter and returns failResult without a selected
// printer, else returns op(printer). The printer stays alive while op runs.
template <class R, class Op>
R withPrinter(bool reset, NoPrinter noPrinter, R failResult, Op&& op) {
    if (reset) resetRecord();
    std::shared_ptr<cPrinter> printer = PrinterSelection::current();
    if (!printer) {
        LastError::set(false, noPrinter.code, noPrinter.text);
        return failResult;
    }
    return op(*printer);
}

// The selected printer with its page lock held: a page's exports (its start, its drawing and
// its commit) run under it, so one page at a time reaches a printer object and a second caller
// waits for the first page's end. Waits as long as that page takes; empty without a selection.
struct PageTurn {
    std::shared_ptr<cPrinter> printer;
    std::unique_lock<std::recursive_mutex> lock;  // let go before the printer reference
};
inline PageTurn takePageTurn() {
    PageTurn turn{PrinterSelection::current(), {}};
    if (turn.printer) turn.lock = turn.printer->pageLock();
    return turn;
}

// A heap copy of text that the caller frees with freeData; null when memory runs out.
inline char* dupText(const std::string& text) { return qvbuffers::copyText(text); }

}  // namespace sdk
