#pragma once
// The cases both second-generation classes that count a page's copies on the printer's page
// counter (K52, R7) are tried with, around the counter read after the rows, before the page end.
#include <cstdint>
#include <optional>
#include <string>

#include "tools/qvPrinterSim/SimProfile.h"

namespace countercases {

// Both copies of a page printed before the wait's first poll (a poll that came late; the pair
// form shows them in one step), on a counter that starts again at the print start or one that
// goes on from an earlier print.
struct LatePoll {
    const char* form;
    std::optional<uint16_t> kept;

    std::string name() const { return std::string(form) + (kept ? " on a counter kept at 5" : ""); }
    void apply(qvsim::SimProfile& s) const {
        s.copyIntervalMs = 1;
        s.reportForm = form;
        s.keptCounter = kept;
    }
};
inline const LatePoll kLatePolls[] = {{"single", std::nullopt}, {"pair", std::nullopt}, {"pair", 5}};

// The printer's answer to the page's first counter read, the one before its page end: none at
// all (the page is still ended and counted, nothing recorded), or an error frame (recorded; the
// page end, which tests the record first, is not sent).
struct CounterReadFault {
    const char* fault;
    bool pageEnded;
    int code;
    const char* text;
};
inline const CounterReadFault kCounterReadFaults[] = {{"silence:a3:3", true, 0, "no error!"},
                                                      {"error:a3:1:2", false, 2, "No paper"}};

}  // namespace countercases
