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
    return moduleRecord(dir / name, mode, maxSize, count, "%N");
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
