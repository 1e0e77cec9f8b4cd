#pragma once
#include <cstdarg>
#include <string>

namespace qvlog {

// Set-up and shut-down of glog for one deliverable, and the printf-style line writer.
// On Linux every deliverable in a process shares one glog: the first set-up initialises it,
// later set-ups only apply their folder and settings, and only the deliverable that initialised
// glog shuts it down. init/uninit run once each on one thread; the writers run on any thread.
class LogUnit {
public:
    // Creates the folder when missing (last component only; messages on standard output),
    // initialises glog with program name "qvPrinterSdk" once, applies the folder and the five
    // settings, and writes "initLog()" and "log dir:<folder>".
    static void init(const std::string& folder);
    // Writes "unInitLog()" twice and shuts glog down if this deliverable initialised it.
    static void uninit();
    // True: every line (INFO and up) is copied to standard error; false: only ERROR lines.
    static void enableConsoleAll(bool enable);
    // Formats into at most 1023 characters and writes the text at level 0 INFO, 1 WARNING,
    // 2 ERROR; any other level writes nothing. The text is written as is, without a marker.
    static void writeLogLine(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void writeLogLineV(int level, const char* format, va_list args);
    static void writeMessage(int level, const char* message);
    static bool initialised();
};

}  // namespace qvlog
