/*
 * Runs a call on a detached thread and lets callers wait for its end through a state that both
 * sides own.
 */
#include "server/DeadlineCall.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "platform/Clock.h"

DeadlineCall::DeadlineCall(std::function<void()> call) : m_state(std::make_shared<State>()) {
    try {
        std::thread([state = m_state, call]() {
            call();
            finish(*state);
        }).detach();
    } catch (const std::system_error&) {
        call();
        finish(*m_state);
    }
}

void DeadlineCall::finish(State& state) {
    {
        std::lock_guard<std::mutex> lk(state.lock);
        state.done = true;
    }
    state.ended.notify_all();
}

bool DeadlineCall::waitEnded(uint64_t deadlineMs) const {
    std::unique_lock<std::mutex> lk(m_state->lock);
    // The flag is tested before the clock, so a finished call counts even after the deadline. An
    // early wake-up waits again for the rest: deadline 1000 at tick 940 leaves 60 ms.
    while (!m_state->done) {
        const uint64_t now = platform::Clock::tickMs();
        if (now >= deadlineMs) return false;
        m_state->ended.wait_for(lk, std::chrono::milliseconds(deadlineMs - now));
    }
    return true;
}
