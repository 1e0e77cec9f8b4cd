// The local clock as the logger sees it; tests hand in their own to set the date.
#pragma once

#include <cstdint>

struct LocalTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  std::int64_t epochSeconds = 0;  // the same instant in seconds, on the scale of midnight()

  int dateNumber() const { return year * 10000 + month * 100 + day; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  // False when the clock cannot be read.
  virtual bool now(LocalTime& out) = 0;
  // Seconds of local midnight of the given date, on the scale of LocalTime::epochSeconds.
  virtual std::int64_t midnight(int year, int month, int day) = 0;
};
