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
        NoSupport,  // the no-support frame 0x00 in place of the answer (its data byte `bytes`, else the profile's)
        Refuse,     // the answer with its status byte 0 (connect, page commands, 200-row pause)
        Silence,    // no answer at all
        Late,       // the answer after `delayMs`
        Split,      // the answer in two writes, `delayMs` apart
        Stale,      // `bytes` (by default an old page-start answer) written just before the answer
        // Third-generation page status (0xA3), used up as the printer answers or counts:
        PageStatus,    // the next `times` answers carry the status byte `status`
        StatusLength,  // the next `times` answers carry `status` data bytes instead of 8
        NotReady,      // the next `times` answers report a ready level of 0
        CounterJump,   // the next copy counted raises the copy counter by `status`
        CounterStuck,  // the copy counter no longer rises until the faults are cleared
        // The next `times` 200-row pause answers ask for the rows again from `row`
        // (D3 [row, 02]); the printer forgets the rows from there.
        Resend,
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
    // milliseconds (late, split), hex bytes (stale, answer) or the no-support frame's data byte
    // (nosupport, one hex byte; without it the profile's way gives it). The page-status faults:
    // "pagestatus:STATUS[:TIMES]", "statuslength:LEN[:TIMES]", "notready:POLLS",
    // "counter-jump:STEP", "counter-stuck"; "resend:ROW[:TIMES]" (numbers decimal) and
    // "tag-no-epc". Nothing for a malformed text.
    static std::optional<SimFault> parse(const std::string& text);
};

}  // namespace qvsim
