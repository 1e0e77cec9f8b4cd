// Reads the system facts from uname, sysinfo, /proc and statvfs.
#pragma once

#include "SystemInfo.h"

class LinuxSystemInfo : public SystemInfo {
 public:
  SystemFacts facts() override;
  long processId() override;
  long threadId() override;
};
