// A module environment around a temporary folder, a settable clock and fixed system facts.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ErrorLog.h"
#include "LogEnvironment.h"
#include "LogModuleContext.h"
#include "TestSupport.h"

class ModuleFixture : public ::testing::Test {
 protected:
  ModuleFixture() { clock.set(2024, 5, 6); }

  // Settings of a module writing "<dir>/<name>" with only the line separator in the head.
  LogModuleConfig config(int mode, std::uint32_t maxSize, std::uint32_t count = 3, const char* name = "app.log") {
    LogModuleConfig s{};
    s.size = sizeof s;
    std::snprintf(s.file_name, sizeof s.file_name, "%s%s", dir.path().c_str(), name);
    s.mode = mode;
    s.level = 1;
    s.max_file_size = maxSize;
    s.max_backup_index = count;
    std::strcpy(s.format, "%N");
    std::strcpy(s.SysConfFormat, "%N");
    std::strcpy(s.PidAndTid, "%N");
    return s;
  }

  std::unique_ptr<LogModuleContext> open(const LogModuleConfig& s) {
    std::unique_ptr<LogModuleContext> module;
    int result = LogModuleContext::openLogModule(&s, env, module);
    EXPECT_EQ(result, 0);
    return module;
  }

  int openResult(const LogModuleConfig& s) {
    std::unique_ptr<LogModuleContext> module;
    return LogModuleContext::openLogModule(&s, env, module);
  }

  std::string errorLog() const { return readFile(errors.path()); }

  TempDir dir;
  FakeClock clock;
  FakeSystemInfo system;
  ErrorLog errors{clock, dir.path()};
  LogEnvironment env{clock, system, errors, dir.path() + "lib/"};
};
