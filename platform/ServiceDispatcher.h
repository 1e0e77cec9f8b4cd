#pragma once
#include <functional>
#include <string>

namespace platform {

// Stands in for the service dispatcher, the control handler and the status reports of a
// Windows service, for a program that systemd runs as a simple service (Type=simple has no
// status channel: the reports are kept here).
class ServiceDispatcher {
public:
    // Control codes and states, with their Windows numbers (they appear in the service's log).
    static constexpr int kControlStop = 1;
    static constexpr int kControlShutdown = 5;
    static constexpr int kStateStopped = 1;
    static constexpr int kStateRunning = 4;

    // When the service manager started the program (ServiceManager::startedByManager): runs
    // serviceMain on a thread of its own, turns SIGTERM (systemd's stop) into kControlShutdown
    // while the system shuts down and into kControlStop otherwise, and SIGINT into kControlStop,
    // for the registered handler on the calling thread, and returns true once
    // a handler has reported kStateStopped (or a stop came with no handler registered).
    // Otherwise returns false at once. Blocks the calling thread while the service runs.
    static bool run(const std::string& name, const std::function<void()>& serviceMain);
    // The handler for control requests; called on run()'s thread.
    static bool registerHandler(const std::string& name, std::function<void(int control)> handler,
                                int* errorNumber = nullptr);
    static bool reportStatus(int state, int* errorNumber = nullptr);
    static int currentState();
};

}  // namespace platform
