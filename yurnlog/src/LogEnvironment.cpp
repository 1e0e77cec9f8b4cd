#include "LogEnvironment.h"

#include "FileSystem.h"
#include "LinuxSystemInfo.h"
#include "SystemClock.h"

LogEnvironment& LogEnvironment::process() {
  // Never destroyed: modules may still log while the process runs its exit handlers.
  static LogEnvironment* env = [] {
    auto* clock = new SystemClock;
    auto* system = new LinuxSystemInfo;
    std::string folder = FileSystem::libraryFolder();
    auto* errors = new ErrorLog(*clock, folder);
    return new LogEnvironment{*clock, *system, *errors, folder};
  }();
  return *env;
}
