// The quick formatter gives exactly the C library's text, or hands the format back.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "QuickFormat.h"

namespace {

struct Result {
  int length;        // -1: handed back to the general engine
  std::string text;  // what was written when it was not handed back
};

Result quick(std::size_t capacity, const char* fmt, ...) {
  char out[64];
  std::memset(out, '#', sizeof out);
  std::va_list args;
  va_start(args, fmt);
  const int n = QuickFormat::format(out, capacity, fmt, args);
  va_end(args);
  return {n, n >= 0 ? std::string(out, static_cast<std::size_t>(n)) : std::string()};
}

std::string reference(const char* fmt, ...) {
  char out[64];
  std::va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(out, sizeof out, fmt, args);
  va_end(args);
  return std::string(out, static_cast<std::size_t>(n));
}

// Each line formats the same arguments both ways (the macro keeps them identical).
#define SAME_AS_PRINTF(...)                                   \
  do {                                                        \
    const Result r = quick(64, __VA_ARGS__);                  \
    ASSERT_GE(r.length, 0) << #__VA_ARGS__;                   \
    EXPECT_EQ(r.text, reference(__VA_ARGS__)) << #__VA_ARGS__; \
  } while (0)

TEST(QuickFormat, SameTextAsPrintf) {
  SAME_AS_PRINTF("plain text, no conversion");
  SAME_AS_PRINTF("");
  SAME_AS_PRINTF("label %d printed on port %s, %d copies left", 7, "COM3", 42);
  SAME_AS_PRINTF("%d %i %d", INT_MIN, INT_MAX, 0);
  SAME_AS_PRINTF("%u %u", 0u, UINT_MAX);
  SAME_AS_PRINTF("%ld %lu", LONG_MIN, ULONG_MAX);
  SAME_AS_PRINTF("%lld %llu %lli", LLONG_MIN, ULLONG_MAX, -1LL);
  SAME_AS_PRINTF("%zu %zd", static_cast<std::size_t>(SIZE_MAX), static_cast<long>(-5));
  SAME_AS_PRINTF("100%% [%c%c]", 'o', 'k');
  SAME_AS_PRINTF("%s|%s|", "", static_cast<const char*>(nullptr));
  SAME_AS_PRINTF("%s%s%s", "a", "b", "c");
}

TEST(QuickFormat, HandsBackWhatItDoesNotDo) {
  // Flags, widths, precisions, other conversions, wide characters, a lone '%' at the end.
  EXPECT_EQ(quick(64, "%5d", 1).length, -1);
  EXPECT_EQ(quick(64, "%-d", 1).length, -1);
  EXPECT_EQ(quick(64, "%.3s", "abcdef").length, -1);
  EXPECT_EQ(quick(64, "%x", 255).length, -1);
  EXPECT_EQ(quick(64, "%f", 1.5).length, -1);
  EXPECT_EQ(quick(64, "%p", nullptr).length, -1);
  EXPECT_EQ(quick(64, "%ls", L"w").length, -1);
  EXPECT_EQ(quick(64, "%hd", 1).length, -1);
  EXPECT_EQ(quick(64, "ends with %").length, -1);
  EXPECT_EQ(quick(64, "ends with %l").length, -1);
  EXPECT_EQ(quick(64, "ends with %ll").length, -1);
  EXPECT_EQ(quick(64, "ends with %z").length, -1);
  EXPECT_EQ(quick(64, "%d then %x", 1, 2).length, -1);
}

TEST(QuickFormat, TextThatDoesNotFitIsHandedBack) {
  // Capacity counts the NUL: "abcd" needs 5.
  EXPECT_EQ(quick(5, "ab%s", "cd").length, 4);
  EXPECT_EQ(quick(5, "ab%s", "cd").text, "abcd");
  EXPECT_EQ(quick(4, "ab%s", "cd").length, -1);
  EXPECT_EQ(quick(4, "abcd").length, -1);
  EXPECT_EQ(quick(3, "%d", 123).length, -1);
  EXPECT_EQ(quick(1, "").length, 0);
  EXPECT_EQ(quick(0, "").length, -1);
}

}  // namespace
