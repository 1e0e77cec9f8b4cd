// The library's own report file "LogModuleErrMsg.log": one appended line per problem.
#pragma once

#include <string>

#include "Clock.h"

class ErrorLog {
 public:
  static constexpr const char* kFileName = "LogModuleErrMsg.log";

  ErrorLog(Clock& clock, std::string folder);

  // Appends "<date> <time>.<ms>  Errlog:<unit>(<line>) <message>\n"; a file that cannot be opened
  // drops the report.
  void writeErrlog(const char* unit, int line, const char* fmt, ...) __attribute__((format(printf, 4, 5)));

  const std::string& path() const { return path_; }

 private:
  Clock& clock_;
  std::string path_;
};
