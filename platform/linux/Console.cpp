/*
 * Sends text to the installed sink, or else to flushed standard output, with one mutex making
 * writes and sink changes take turns.
 */
#include "platform/Console.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex g_lock;
Console::Sink g_sink;

void emit(const std::string& text) {
    std::lock_guard<std::mutex> lk(g_lock);
    if (g_sink) {
        // g_lock is held here and is not recursive: a sink must not call Console.
        g_sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

void Console::line(const std::string& text) { emit(text + "\n"); }

void Console::write(const std::string& text) { emit(text); }

void Console::printf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list copy;
    va_copy(copy, ap);
    // Measures on a copy, since vsnprintf uses up its list; "%d" with 42 gives 2, plus the null.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, ap);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(ap);
    emit(out);
}

Console::Sink Console::setSink(Sink sink) {
    std::lock_guard<std::mutex> lk(g_lock);
    Sink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

}  // namespace platform
