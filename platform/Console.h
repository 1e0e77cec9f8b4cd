#pragma once
#include <functional>
#include <string>

namespace platform {

// The plain lines the programs write to standard output (diagnostics that do not go to the log).
// Tests replace the sink to capture them. Thread-safe; each line is written whole.
class Console {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Writes text followed by a line end.
    static void line(const std::string& text);
    // printf-style; the result is written as one line when it ends in a line end, else as is.
    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Writes text exactly as given (no line end added).
    static void write(const std::string& text);

    // Replaces the sink (null: standard output again). Returns the previous sink.
    static Sink setSink(Sink sink);
};

}  // namespace platform
