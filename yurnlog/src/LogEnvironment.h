// What a module needs from outside: the clock, the system facts, the error log and the folder of
// the library. The process has one; tests build their own around fakes.
#pragma once

#include <string>

#include "Clock.h"
#include "ErrorLog.h"
#include "SystemInfo.h"

struct LogEnvironment {
  Clock& clock;
  SystemInfo& system;
  ErrorLog& errors;
  std::string libraryFolder;  // ends in "/"

  static LogEnvironment& process();
};
