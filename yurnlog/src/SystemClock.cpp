/*
 * Reads the wall clock and splits it into local fields, reusing each thread's last conversion
 * while the second stays the same; midnight goes the other way, from a local date to epoch
 * seconds.
 */
#include "SystemClock.h"

#include <ctime>

namespace {

// Converting to local time takes a process-wide lock; one conversion per second and thread is enough.
struct SecondCache {
  std::time_t second = -1;
  std::tm local{};
};
thread_local SecondCache cache;

}  // namespace

bool SystemClock::now(LocalTime& out) {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) return false;
  if (ts.tv_sec != cache.second) {
    // Converted into a temporary, so a failure leaves the cached second and its fields matching.
    std::tm local{};
    if (!localtime_r(&ts.tv_sec, &local)) return false;
    cache.second = ts.tv_sec;
    cache.local = local;
  }
  const std::tm& t = cache.local;
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  out.second = t.tm_sec;
  out.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  out.epochSeconds = ts.tv_sec;
  return true;
}

std::int64_t SystemClock::midnight(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // Lets mktime find out whether summer time applies on that date.
  t.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&t));
}
