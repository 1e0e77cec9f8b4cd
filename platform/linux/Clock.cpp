#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <sys/prctl.h>

namespace platform {
namespace {

std::atomic<double> g_scale{Clock::startScale()};
std::atomic<std::time_t> g_fixedNow{0};

}  // namespace

uint64_t Clock::tickMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t Clock::scaled(uint32_t ms) {
    if (ms == 0) return 0;
    double v = ms * g_scale.load();
    return v < 1.0 ? 1u : static_cast<uint32_t>(v);
}

uint32_t Clock::portWaitMs(uint32_t ms) {
    if (ms == 0 || g_scale.load() >= 1.0) return ms;
    return std::max(scaled(ms), kPortWaitFloorMs);
}

void Clock::sleepMs(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(scaled(ms)));
}

void Clock::setTimeScale(double scale) { g_scale = (scale > 0.0 && scale <= 1.0) ? scale : 1.0; }
double Clock::timeScale() { return g_scale.load(); }

std::tm Clock::localNow() {
    std::time_t t = g_fixedNow.load();
    if (t == 0) t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

void Clock::setFixedNow(std::time_t t) { g_fixedNow = t; }

void Clock::pinLocalZone() {
    // With TZ unset, glibc checks /etc/localtime on every mktime(); named explicitly, the zone is
    // read once. Same zone, same times.
    ::setenv("TZ", ":/etc/localtime", 0);
}

void Clock::allowLateWakeups(uint32_t ms) {
    // Timer slack: the kernel may end the thread's sleeps and poll time-outs this much later.
    ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(ms) * 1000000UL);
}

}  // namespace platform
