/*
 * Blocks the two shutdown signals and takes them with sigwait on a detached thread. New threads
 * inherit the mask, which is why block() must come before they start.
 */
#include "server/ShutdownSignal.h"

#include <csignal>
#include <thread>

namespace {

sigset_t shutdownSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

void ShutdownSignal::block() {
    const sigset_t set = shutdownSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void ShutdownSignal::startWaiter(std::function<void()> onSignal) {
    std::thread([onSignal = std::move(onSignal)] {
        const sigset_t set = shutdownSignals();
        int signal = 0;
        // A nonzero result is an error with no signal taken, so it waits again.
        while (sigwait(&set, &signal) != 0) {
        }
        onSignal();
    }).detach();
}
