#pragma once
#include <string>

// qvPrinterService: keeps one print server process running. Run by the service manager it
// looks every 2 seconds for a process named qvPrinter and starts the server from its own folder
// when there is none; from the command line it installs itself ("y...") or removes itself (any
// other argument). Threads: the main thread (dispatcher and control handler), the thread of
// serviceMain (returns after its set-up) and the watcher thread with its 2-second timer.

// The program's main function; its exit code.
int watchdogMain(int argc, char** argv);
// The service's main function: registers the control handler, starts the watcher, reports
// the running state.
void serviceMain();
// Control requests from the service manager (on the dispatcher's thread).
void serviceCtrlHandler(int control);
// The watcher thread: a 2-second timer running watchTimerProc until the service ends.
void watchThreadProc();
// One look for the server; starts it when it is not running.
void watchTimerProc();
// Installs and starts the service; false (with its log entry) on failure.
bool installService(const std::string& name);
// Terminates the first other process whose program name is name (any letter case).
bool killProcessByName(const std::string& name);
// True when another service run of this program holds the single-instance lock. When the lock
// cannot be taken for any other reason: false, with *failure saying why (empty once it is ours).
bool isAlreadyRunning(std::string* failure);
