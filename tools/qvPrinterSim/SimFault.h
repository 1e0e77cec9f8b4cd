#pragma once
#include <optional>
#include <string>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// A fault the simulated printer shows in its answers. It applies to the next `times` requests
// whose command matches (any answered request when command is empty); frames that get no
// answer (bitmap and blank rows inside a 200-row window) pass it by.
struct SimFault {
    enum class Kind {
        Error,      // an error frame 0xDB carrying `status` in place of the answer
        NoSupport,  // the no-support frame 0x00 in place of the answer
        Refuse,     // the answer with its status byte 0 (connect, page commands, 200-row pause)
        Silence,    // no answer at all
        Late,       // the answer after `delayMs`
        Split,      // the answer in two writes, `delayMs` apart
        Stale,      // `bytes` (by default an old page-start answer) written just before the answer
        // Second generation: the next `times` 200-row pause answers ask for the rows again
        // from `row` (D3 [row, 02]); the printer forgets the rows from there.
        Resend,
        // Second generation: the page counter stops rising until the faults are cleared.
        CounterStuck,
        Replace,    // `bytes` written in place of the answer (a foreign or odd answer)
    };
    Kind kind = Kind::Silence;
    std::optional<uint8_t> command;
    int times = 1;
    uint8_t status = 0;
    uint32_t delayMs = 0;
    Bytes bytes;
    int row = 0;  // Resend

    // "KIND[:COMMAND[:TIMES[:ARG]]]": kind error, nosupport, refuse, silence, late, split, stale or
    // answer (Replace); command "any" or a hex byte ("0x03", "c1"); ARG the status (error),
    // milliseconds (late, split) or hex bytes (stale, answer). Also "tag-no-epc",
    // "resend:ROW[:TIMES]" (ROW decimal) and "counter-stuck". Nothing for a malformed text.
    static std::optional<SimFault> parse(const std::string& text);
};

}  // namespace qvsim
