#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include <sys/prctl.h>

using platform::Clock;

TEST(Clock, TimeScaleShortensProtocolWaits) {
    const double old = Clock::timeScale();
    Clock::setTimeScale(0.01);
    EXPECT_EQ(Clock::scaled(30000), 300u);
    EXPECT_EQ(Clock::scaled(50), 1u);  // never 0 for a real wait
    EXPECT_EQ(Clock::scaled(0), 0u);
    Clock::setTimeScale(5.0);  // refused: scales only shorten
    EXPECT_EQ(Clock::scaled(100), 100u);
    Clock::setTimeScale(old);
}

// A peer's answer time is scaled in tests but kept long enough for a scheduled peer to answer;
// at scale 1 it is the protocol's value, however short.
TEST(Clock, PortWaitsKeepAFloorUnderATimeScale) {
    const double old = Clock::timeScale();
    const uint32_t floor = Clock::kPortWaitFloorMs;
    Clock::setTimeScale(1.0);
    EXPECT_EQ(Clock::portWaitMs(2), 2u);
    EXPECT_EQ(Clock::portWaitMs(50), 50u);
    EXPECT_EQ(Clock::portWaitMs(0), 0u);
    Clock::setTimeScale(0.1);
    EXPECT_EQ(Clock::portWaitMs(2), floor);
    EXPECT_EQ(Clock::portWaitMs(50), floor);
    EXPECT_EQ(Clock::portWaitMs(10 * floor + 100), floor + 10);  // scaled where that is longer
    EXPECT_EQ(Clock::portWaitMs(0), 0u);
    EXPECT_EQ(Clock::scaled(50), 5u);  // the long waits keep their scale
    Clock::setTimeScale(old);
}

TEST(Clock, TickIsSteadyAndFixedNowPinsTheDate) {
    auto a = Clock::tickMs();
    Clock::sleepMs(2);
    EXPECT_GE(Clock::tickMs(), a);
    Clock::setFixedNow(1700000000);  // 2023-11-14 (UTC)
    EXPECT_EQ(Clock::localNow().tm_year + 1900, 2023);
    Clock::setFixedNow(0);
    EXPECT_GE(Clock::localNow().tm_year + 1900, 2024);
}

// Pinning the zone changes no local time, and a zone the user chose stays in force.
TEST(Clock, PinnedZoneKeepsLocalTimes) {
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    Clock::setFixedNow(1700000000);  // 22:13:20 UTC

    ::unsetenv("TZ");
    ::tzset();
    const std::tm before = Clock::localNow();
    Clock::pinLocalZone();
    const std::tm after = Clock::localNow();
    EXPECT_EQ(std::mktime(const_cast<std::tm*>(&after)), 1700000000);
    EXPECT_EQ(before.tm_hour, after.tm_hour);
    EXPECT_EQ(before.tm_min, after.tm_min);
    EXPECT_EQ(before.tm_mday, after.tm_mday);

    ::setenv("TZ", "UTC-3", 1);  // POSIX form: three hours east of UTC
    Clock::pinLocalZone();
    EXPECT_STREQ(std::getenv("TZ"), "UTC-3");
    ::tzset();
    EXPECT_EQ(Clock::localNow().tm_hour, 1);

    Clock::setFixedNow(0);
    if (saved)
        ::setenv("TZ", savedZone.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

namespace {
// The kernel's timer slack of the calling thread.
long slackNsOfThisThread() { return ::prctl(PR_GET_TIMERSLACK); }
}  // namespace

// Late wake-ups are granted to the calling thread only.
TEST(Clock, LateWakeupsForTheCallingThreadOnly) {
    long other = -1;
    long mine = -1;
    std::thread t([&] {
        Clock::allowLateWakeups(1);
        mine = slackNsOfThisThread();
    });
    t.join();
    other = slackNsOfThisThread();
    EXPECT_EQ(mine, 1000000);
    EXPECT_NE(other, 1000000);
    EXPECT_GT(other, 0);
}
