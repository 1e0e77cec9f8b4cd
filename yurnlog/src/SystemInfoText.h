// The texts of the two lines a module can write when it opens: the system description and the
// process and thread ids.
#pragma once

#include <string>

#include "FormatLetters.h"
#include "SystemInfo.h"

class SystemInfoText {
 public:
  // Operating system (O), processor (C), memory and disks (M), always in that order.
  static std::string describe(const SystemFacts& facts, FormatLetters letters);
  static std::string osPart(const SystemFacts& facts);
  static std::string cpuPart(const SystemFacts& facts);
  static std::string memoryPart(const SystemFacts& facts);

  // "[ <pid>  <tid> ]" with the parts whose letters P and T are set; the process id comes first.
  static std::string pidAndTid(long processId, long threadId, FormatLetters letters);
};
