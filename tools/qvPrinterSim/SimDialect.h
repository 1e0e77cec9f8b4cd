#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {

// A printer family's own protocol on top of the generic first-generation printer (SimFirmware):
// the commands it answers otherwise or adds, and what it sends unasked as time passes (page
// counters, copy reports). One class per family, one row in SimDialectTable.cpp. All calls come
// from the simulator's thread with its lock held.
class SimDialect {
public:
    // What a dialect makes of a frame: left to the generic printer, or answered (or left
    // unanswered on purpose) by the dialect.
    struct Answer {
        bool handled = false;
        std::optional<SimFirmware::Reply> reply;
        static Answer pass() { return {}; }
        static Answer with(SimFirmware::Reply r) { return {true, std::move(r)}; }
        static Answer silent() { return {true, std::nullopt}; }
    };

    virtual ~SimDialect() = default;
    virtual Answer handle(SimFirmware& fw, const SimFrame& frame) = 0;
    // Frames due at nowMs that the printer sends unasked; called every poll (about 20 ms).
    virtual void tick(SimFirmware& fw, uint64_t nowMs, std::vector<Bytes>& out) {
        (void)fw;
        (void)nowMs;
        (void)out;
    }
};

// The dialects by name, and which one a profile speaks (the first row whose condition holds;
// none: the generic first-generation printer).
struct SimDialectRow {
    const char* name;
    std::function<bool(const SimProfile&)> speaks;
    std::function<std::unique_ptr<SimDialect>()> make;
};
const std::vector<SimDialectRow>& simDialects();
std::unique_ptr<SimDialect> makeDialect(const SimProfile& profile);
// The dialect's name for a profile ("gen1" for the generic printer).
std::string dialectName(const SimProfile& profile);

}  // namespace qvsim
