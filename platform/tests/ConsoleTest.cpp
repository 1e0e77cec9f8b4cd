/*
 * Collects console output in a replacement sink and checks that line adds a newline while printf
 * and write add nothing.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>

using platform::Console;

TEST(Console, LinesReachTheSinkWhole) {
    std::string got;
    auto old = Console::setSink([&](const std::string& s) { got += s; });
    Console::line("get commitJobEx API error!");
    Console::printf("%s->%s====line:%d,%s\n", "a.cpp", "f", 7, "x");
    Console::write("raw");
    Console::setSink(old);
    EXPECT_EQ(got, "get commitJobEx API error!\na.cpp->f====line:7,x\nraw");
}
