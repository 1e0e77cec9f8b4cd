// Facts about the computer for the header a module writes when it opens; tests hand in their own.
#pragma once

#include <cstdint>
#include <string>

struct SystemFacts {
  bool versionRead = false;
  std::string osName;       // kernel name, empty when unknown
  int major = 0;
  int minor = 0;
  int build = 0;
  std::string versionText;  // the kernel's build text, written after the version
  std::string language;     // locale name such as "en_US.UTF-8"; empty when unknown
  int bits = 0;             // 64 or 32; 0 when it cannot be told
  std::string cpuModel;     // empty when unknown
  int processors = 0;
  int mhz = 0;              // 0 when unknown
  std::uint64_t physicalBytes = 0;
  std::uint64_t virtualBytes = 0;
  std::uint64_t diskBytes = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual SystemFacts facts() = 0;
  virtual long processId() = 0;
  virtual long threadId() = 0;
};
