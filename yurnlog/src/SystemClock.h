// The real local clock of the machine.
#pragma once

#include "Clock.h"

class SystemClock : public Clock {
 public:
  bool now(LocalTime& out) override;
  std::int64_t midnight(int year, int month, int day) override;
};
