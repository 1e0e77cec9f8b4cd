#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/qvPrinterSim/SimProfile.h"

namespace qvsim {

// The one place where a simulated printer of any family chooses the code of an answer whose code
// the protocol leaves open (a setting's, a control command's ...), as the profile's answer-code
// option says (SimProfile::AnswerCodes):
// - Today: the code the family has always given (today, as the caller passes it);
// - Echo: the command's own code; Next: the command + 1; Tenth: the command + 0x10;
// - Mixed: one of those three per command, drawn from answerSeed and the command, stable for a
//   run. A draw whose code is another one of the protocol's (a command, a named answer, a report)
//   is passed over for the next of the three: a printer does not answer in a code that names
//   something else. The echo never is.
// Codes the protocol names (connect 0xC2, basic information 0x40 + type, status 0xDD/0xDE, the
// row word 0xD3, paper 0x8F, the tag records' end 0x63 ...) never go through here: a dialect
// writes them as they are.
uint8_t openAnswerCode(const SimProfile& p, uint8_t command, uint8_t today);
// The codes a mixed draw may give the command: of its echo, + 1 and + 0x10 those that name
// nothing else (the echo always).
std::vector<uint8_t> mixedAnswerCodes(uint8_t command);

// "today", "echo", "next", "tenth", "mixed".
std::optional<SimProfile::AnswerCodes> parseAnswerCodes(const std::string& name);
const char* answerCodesNames();
// Puts the profile on "WAY" or "WAY:SEED" (the seed decimal); false, unchanged, for any other text.
bool setAnswerCodes(SimProfile& p, const std::string& text);

// The data byte of the no-support frame to the command, as the profile's no-support option says
// (SimProfile::NoSupportData): the command's code, 0, or (mixed) one of the two per command,
// drawn from answerSeed and the command, stable for a run.
uint8_t noSupportByte(const SimProfile& p, uint8_t command);
// "command", "zero", "mixed"; false, the profile unchanged, for any other text.
bool setNoSupportData(SimProfile& p, const std::string& way);
const char* noSupportDataNames();

}  // namespace qvsim
