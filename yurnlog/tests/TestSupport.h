// Helpers of the Yurnlog tests: temporary folders, whole-file reads, a settable clock and
// fixed system facts.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Clock.h"
#include "SystemInfo.h"
#include "Yurnlog.h"

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "yurnlog-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    path_ = ::mkdtemp(buffer.data());
    path_ += "/";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, ending in "/".
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// Names in a folder, sorted.
inline std::vector<std::string> listNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
inline std::int64_t daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// A test name from a table row's "rule" text: its letters and digits, words joined by "_".
template <typename Row>
std::string ruleName(const ::testing::TestParamInfo<Row>& info) {
  std::string name;
  for (const char* p = info.param.rule; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
    else if (!name.empty() && name.back() != '_') name.push_back('_');
  }
  return name + "_" + std::to_string(info.index);
}

// The complete settings of a module writing `path` at level Trace with the line format `format`
// and no header lines; each test changes the fields its case is about.
inline LogModuleConfig moduleRecord(const std::string& path, int mode, std::uint32_t maxSize, std::uint32_t count,
                                    const char* format) {
  LogModuleConfig s{
      .size = sizeof(LogModuleConfig),
      .file_name = {},
      .mode = mode,
      .level = Log_Level_Trace,
      .max_file_size = maxSize,
      .max_backup_index = count,
      .flush_size = 0,
      .time_span = 0,
      .format = {},
      .SysConfFormat = "%N",
      .PidAndTid = "%N",
      .module_name = "",
      .encrypt = 0,
  };
  std::snprintf(s.file_name, sizeof s.file_name, "%s", path.c_str());
  std::snprintf(s.format, sizeof s.format, "%s", format);
  return s;
}

// A clock that shows the time it is set to, on a UTC-like scale.
class FakeClock : public Clock {
 public:
  void set(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0) {
    t_.year = year;
    t_.month = month;
    t_.day = day;
    t_.hour = hour;
    t_.minute = minute;
    t_.second = second;
    t_.millisecond = ms;
    t_.epochSeconds = midnight(year, month, day) + hour * 3600 + minute * 60 + second;
  }
  bool now(LocalTime& out) override {
    if (broken) return false;
    out = t_;
    return true;
  }
  std::int64_t midnight(int year, int month, int day) override { return daysFromCivil(year, month, day) * 86400; }

  bool broken = false;

 private:
  LocalTime t_;
};

class FakeSystemInfo : public SystemInfo {
 public:
  SystemFacts facts() override { return value; }
  long processId() override { return 4242; }
  long threadId() override { return 77; }

  SystemFacts value;
};
