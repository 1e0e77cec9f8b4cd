#include "platform/Clock.h"

#include <gtest/gtest.h>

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

TEST(Clock, TickIsSteadyAndFixedNowPinsTheDate) {
    auto a = Clock::tickMs();
    Clock::sleepMs(2);
    EXPECT_GE(Clock::tickMs(), a);
    Clock::setFixedNow(1700000000);  // 2023-11-14 (UTC)
    EXPECT_EQ(Clock::localNow().tm_year + 1900, 2023);
    Clock::setFixedNow(0);
    EXPECT_GE(Clock::localNow().tm_year + 1900, 2024);
}
