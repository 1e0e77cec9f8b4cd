// The time scale a process starts with, from QV_TIME_SCALE in (0,1] (else real time): tests
// shorten the protocol waits of the programs they start with it. In a file of its own so that a
// library defining Clock::startScale itself links none of this (see Clock.h).
#include <cstdlib>

#include "platform/Clock.h"

namespace platform {

double Clock::startScale() {
    const char* env = std::getenv("QV_TIME_SCALE");
    if (!env || !*env) return 1.0;
    char* end = nullptr;
    double v = std::strtod(env, &end);
    return (end != env && v > 0.0 && v <= 1.0) ? v : 1.0;
}

}  // namespace platform
