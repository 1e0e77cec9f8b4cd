#pragma once
#include <functional>

// Ctrl-C and termination requests. The signals are blocked in every thread (block() runs first
// in main, before any thread starts) and taken by one waiting thread, so the reaction runs as
// ordinary code rather than inside a signal handler.
class ShutdownSignal {
public:
    static void block();
    // Starts the waiting thread; onSignal runs once, on that thread, for the first SIGINT or
    // SIGTERM.
    static void startWaiter(std::function<void()> onSignal);
};
