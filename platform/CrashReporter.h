#pragma once
#include <string>

namespace platform {

// On a fatal signal (segmentation fault, bus error, arithmetic fault, illegal instruction, abort)
// writes a report file in the working folder, named "<prefix>-YYYYMMDD-HHMMSS.dmp" from the local
// time of the crash, holding the signal and a stack trace; then lets the process die as it would
// have. Install once, early in main, on the main thread.
class CrashReporter {
public:
    static void install(const std::string& prefix);
    // The report file name for the given prefix and the current local time.
    static std::string reportName(const std::string& prefix);
};

}  // namespace platform
