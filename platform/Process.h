#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace platform {

// Stands in for the process snapshot, TerminateProcess and WinExec of the watchdog.
class Process {
public:
    struct Entry {
        pid_t pid = 0;
        std::string name;  // base name of the program file ("qvPrinter")
    };
    // The processes running now, read from /proc; ones that have ended (not yet reaped ones too)
    // or end while being read are left out.
    // Non-blocking apart from reading /proc.
    static std::vector<Entry> snapshot();
    // Whole program names equal apart from letter case ("QVPRINTER" is "qvPrinter",
    // "qvPrinterSim" is not).
    static bool sameName(const std::string& a, const std::string& b);
    // Asks the process to end (SIGTERM), waits up to graceMs for it to go, then kills it
    // (SIGKILL). Blocks up to graceMs plus a little. False when it could not be signalled
    // (gone already, or not ours to end); errorNumber then holds errno.
    static bool terminate(pid_t pid, int graceMs, int* errorNumber = nullptr);
    // True while the process exists and is not a zombie.
    static bool alive(pid_t pid);
    // Starts the program by its full path, detached: a session and process group of its own,
    // standard streams on /dev/null, working folder the program's own folder. Returns the pid
    // of the started program; 0 when it could not be started, errorNumber then holds the errno
    // of the failed step (the program file missing or not executable, say). Blocks until the
    // program has been executed or has failed to.
    static pid_t startDetached(const std::string& path, const std::vector<std::string>& args = {},
                               int* errorNumber = nullptr);
    static pid_t self();
};

}  // namespace platform
