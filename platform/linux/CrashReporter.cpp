/*
 * Writes a report with the signal, fault address and stack when the process gets a fatal signal.
 * install copies the name prefix into a static buffer and registers the handler, which builds a
 * timestamped name from it and writes through a plain descriptor. Without a path in the prefix,
 * the report lands in the current directory.
 */
#include "platform/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace platform {
namespace {

char g_prefix[128] = "crash";
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void formatName(char* out, size_t size, const char* prefix) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so March, stored as 2, prints as 03.
    std::snprintf(out, size, "%s-%04d%02d%02d-%02d%02d%02d.dmp", prefix, tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void writeAll(int fd, const char* s) {
    size_t n = std::strlen(s);
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}

void onFatal(int sig, siginfo_t* info, void*) {
    char name[200];
    formatName(name, sizeof(name), g_prefix);
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        char head[160];
        std::snprintf(head, sizeof(head), "signal %d (%s) at address %p\nstack:\n", sig, strsignal(sig),
                      info ? info->si_addr : nullptr);
        writeAll(fd, head);
        void* frames[64];
        int n = backtrace(frames, 64);
        backtrace_symbols_fd(frames, n, fd);
        ::close(fd);
    }
    // Die with the original signal so the exit status stays what it would have been.
    signal(sig, SIG_DFL);
    // sig is blocked while its handler runs, so this one stays pending and ends the process when
    // onFatal returns.
    raise(sig);
}

}  // namespace

void CrashReporter::install(const std::string& prefix) {
    std::snprintf(g_prefix, sizeof(g_prefix), "%s", prefix.c_str());
    // Load the unwinder now: the first backtrace() call may allocate.
    void* warm[1];
    backtrace(warm, 1);
    struct sigaction sa {};
    sa.sa_sigaction = onFatal;
    // SA_RESETHAND restores the default action on entry, so the same signal does not enter the
    // handler twice.
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaction(s, &sa, nullptr);
}

std::string CrashReporter::reportName(const std::string& prefix) {
    char name[200];
    formatName(name, sizeof(name), prefix.c_str());
    return name;
}

}  // namespace platform
