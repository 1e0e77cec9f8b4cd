// Fills a settings record from one section of an INI file. Problems are never failures: each is
// reported to the error log and replaced by its default.
#pragma once

#include "ErrorLog.h"
#include "Yurnlog.h"

class LogConfigReader {
 public:
  static void readLogConfig(LogModuleConfig& settings, const char* iniPath, const char* section, ErrorLog& errors);

  // Level and mode numbers by name, without regard to case; 0 when the name is unknown.
  static int levelByName(const char* name);
  static int modeByName(const char* name);
};
