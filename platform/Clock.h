#pragma once
#include <cstdint>
#include <ctime>

namespace platform {

// Time source of the whole system. The long waits of the printer protocols (retries,
// 30 s time-outs, 500 ms cancel polls) go through scaled(): tests shorten them by setting a
// time scale (setTimeScale, or the QV_TIME_SCALE environment variable read at start) instead
// of waiting for real. A read that waits for a peer's answer goes through portWaitMs(): that is
// the peer's answer time, which a test cannot shorten below what a scheduled peer needs.
class Clock {
public:
    // The time scale a process starts with. The platform's own definition (linux/
    // ClockStartScale.cpp, a file of its own) reads QV_TIME_SCALE for the programs that tests
    // start. A library that others load defines it itself as 1: the linker then takes that one
    // and leaves the environment read out of the library.
    static double startScale();
    // Milliseconds since an arbitrary start, steady, never goes back. Non-blocking.
    static uint64_t tickMs();
    // Sleeps the calling thread for scaled(ms).
    static void sleepMs(uint32_t ms);
    // A protocol duration after the time scale (at least 1 ms for a non-zero input).
    static uint32_t scaled(uint32_t ms);
    // The time-out of a port read that waits for the peer's answer (a printer's word on a
    // command). At scale 1 (every shipped program) ms exactly; under a smaller scale (tests)
    // scaled(ms), but never below kPortWaitFloorMs: a simulator on a busy machine needs that long
    // to be scheduled and answer, however short the protocol's own time-out. 0 stays 0.
    static uint32_t portWaitMs(uint32_t ms);
    static constexpr uint32_t kPortWaitFloorMs = 20;
    static void setTimeScale(double scale);
    static double timeScale();
    // Local calendar time of now (or of the date set with setFixedNow, for tests).
    static std::tm localNow();
    // Pins localNow() to t (seconds since the epoch); 0 returns to the real clock.
    static void setFixedNow(std::time_t t);
    // Reads the local time zone once for the life of the process instead of looking at the zone
    // file again for every timestamp (every log line). Call first thing in main, before any
    // thread starts; a zone the user has set explicitly is left as it is.
    static void pinLocalZone();
    // Lets the calling thread's timed waits end up to ms late. Non-blocking; affects only the
    // calling thread. For an event loop that rounds its next deadline down to whole
    // milliseconds: it then wakes at or past the deadline instead of just short of it, where it
    // would poll without waiting until the rest of that millisecond has passed.
    static void allowLateWakeups(uint32_t ms);
    // Timer-resolution requests of the page senders: nothing to do on this platform.
    static void beginHighResolution() {}
    static void endHighResolution() {}
};

}  // namespace platform
