// The head written before every message: separator, date, time, level tag, module name, source.
#pragma once

#include <string>
#include <string_view>

#include "Clock.h"
#include "LogLineFormat.h"

struct LineSource {
  std::string_view file;  // empty = none
  int line = 0;           // 0 = none
};

class LineHead {
 public:
  explicit LineHead(LogLineFormat letters) : letters_(letters) {}

  // Whether the head needs the clock.
  bool needsClock() const { return letters_.has('D') || letters_.has('T'); }

  // Appends the head of a line at `level` (1..8) to out. `afterText` is true when the file already
  // holds bytes, which the separator N needs.
  void build(std::string& out, bool afterText, const LocalTime& now, int level, std::string_view moduleName,
             const LineSource& source) const;

  // "[INFO]  " and so on; empty for a level outside 1..8.
  static std::string_view tag(int level);

  // Appends the date "%Y-%m-%d " and/or the time "%H:%M:%S.%03u " of t, as line heads and error
  // reports show them. Non-blocking, any thread.
  static void appendTime(std::string& out, const LocalTime& t, bool date, bool time);

 private:
  LogLineFormat letters_;
};
