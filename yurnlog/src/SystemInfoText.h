// The texts of the two lines a module can write when it opens: the system description and the
// process and thread ids.
#pragma once

#include <string>

#include "LogLineFormat.h"
#include "SystemInfo.h"

class SystemInfoText {
 public:
  // Operating system (O), processor (C), memory and disks (M), always in that order.
  static std::string collectSysConfInfo(const SystemFacts& facts, LogLineFormat letters);
  static std::string formatOsInfo(const SystemFacts& facts);
  static std::string formatCpuInfo(const SystemFacts& facts);
  static std::string formatMemoryInfo(const SystemFacts& facts);

  // "[ <pid>  <tid> ]" with the parts whose letters P and T are set; the process id comes first.
  static std::string formatPidAndTid(long processId, long threadId, LogLineFormat letters);
};
