#include "platform/ServiceDispatcher.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/ServiceManager.h"

namespace platform {
namespace {

std::mutex g_lock;
std::function<void(int)> g_handler;
std::atomic<int> g_state{ServiceDispatcher::kStateStopped};

}  // namespace

bool ServiceDispatcher::registerHandler(const std::string& name, std::function<void(int)> handler, int* errorNumber) {
    if (name.empty() || !handler) {
        if (errorNumber) *errorNumber = EINVAL;
        return false;
    }
    std::lock_guard<std::mutex> lk(g_lock);
    g_handler = std::move(handler);
    return true;
}

bool ServiceDispatcher::reportStatus(int state, int* errorNumber) {
    if (state != kStateStopped && state != kStateRunning) {
        if (errorNumber) *errorNumber = EINVAL;
        return false;
    }
    g_state = state;
    return true;
}

int ServiceDispatcher::currentState() { return g_state; }

bool ServiceDispatcher::run(const std::string& name, const std::function<void()>& serviceMain) {
    if (!ServiceManager::startedByManager() || name.empty()) return false;
    // The stop signals are taken here, by sigwait; every thread started from now on inherits
    // the block, so no other thread is interrupted by them.
    sigset_t stopSignals, previous;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &previous);
    std::thread(serviceMain).detach();  // it returns after its set-up, as a ServiceMain does
    for (;;) {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) != 0) continue;
        std::function<void(int)> handler;
        {
            std::lock_guard<std::mutex> lk(g_lock);
            handler = g_handler;
        }
        if (!handler) break;
        // systemd sends SIGTERM for a stop of the service and at shutdown alike.
        handler(signal == SIGTERM && ServiceManager::systemStopping() ? kControlShutdown : kControlStop);
        if (g_state == kStateStopped) break;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return true;
}

}  // namespace platform
