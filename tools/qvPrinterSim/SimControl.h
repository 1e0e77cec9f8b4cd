#pragma once
#include <string>

namespace qvsim {

class PrinterSim;

// Commands that change a running simulator's state, one a line (the program reads them from its
// standard input, so that a test can open the cover or drop the power of a printer it started):
//   set FIELD VALUE   one state value of the profile: capStatus, power, density, speed,
//                     labelType, language, autoOff, printMode, paper, rfid (0 or 1)
//   fault SPEC        inject a fault, as --fault
//   clear-faults      drop the faults not used up yet
//   frames COMMAND    how many frames of the command (a hex byte) came in so far: "ok <n>"
//   answered COMMAND  how many of them have had their answer go out whole: "ok <n>"
//   pages             how many pages it has built once it has taken in all the host wrote
//                     before the line: "ok <n>" (their files are written right after)
// Each applied command answers "ok", anything else "error: <why>".
class SimControl {
public:
    static std::string apply(PrinterSim& sim, const std::string& line);
};

}  // namespace qvsim
