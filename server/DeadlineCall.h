#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

// One call run on a thread of its own, so that its caller can stop waiting for it at a deadline.
// A call still running then (the exchanges of a printer that stays silent last as long as their
// tries) runs on, up to the process's end; its thread holds only what the call captures.
class DeadlineCall {
public:
    // Starts call at once; any thread. When no thread can be started the call runs here, before
    // the constructor returns.
    explicit DeadlineCall(std::function<void()> call);
    DeadlineCall(const DeadlineCall&) = delete;
    DeadlineCall& operator=(const DeadlineCall&) = delete;

    // Blocks until the call has returned or deadlineMs (platform::Clock::tickMs) has come; true
    // when it has returned. Any thread.
    bool waitEnded(uint64_t deadlineMs) const;

private:
    // Shared with the thread, which may outlive this object.
    struct State {
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
    };
    static void finish(State& state);

    std::shared_ptr<State> m_state;
};
