/*
 * Collects a snapshot of the machine for SystemFacts. facts() starts from a default record and
 * passes it through five independent readers, each filling its own fields. A source that cannot be
 * read does not stop the others. Nothing is cached, so each call reads the system again.
 */
#include "LinuxSystemInfo.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace {

void readVersion(SystemFacts& f) {
  utsname u{};
  if (::uname(&u) != 0) return;
  f.versionRead = true;
  f.osName = u.sysname;
  // Parsing stops at the first character that does not fit, so "5.15.0-91-generic" gives 5, 15 and
  // 0.
  std::sscanf(u.release, "%d.%d.%d", &f.major, &f.minor, &f.build);
  f.versionText = u.version;
  std::string machine = u.machine;
  f.bits = (machine.find("64") != std::string::npos || machine == "s390x") ? 64 : 32;
}

void readLanguage(SystemFacts& f) {
  // The first variable that is set and not empty wins, in the order in which POSIX ranks them for
  // messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      f.language = value;
      return;
    }
  }
}

std::string valueAfterColon(const std::string& line) {
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return {};
  std::size_t start = line.find_first_not_of(" \t", colon + 1);
  return start == std::string::npos ? std::string() : line.substr(start);
}

void readCpu(SystemFacts& f) {
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  f.processors = online > 0 ? static_cast<int>(online) : 0;
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  // Stops as soon as both values are known, so they normally come from the first processor listed.
  while (std::getline(cpuinfo, line) && (f.cpuModel.empty() || f.mhz == 0)) {
    if (f.cpuModel.empty() && line.rfind("model name", 0) == 0) f.cpuModel = valueAfterColon(line);
    // atoi drops the fraction: "2400.123" becomes 2400.
    if (f.mhz == 0 && line.rfind("cpu MHz", 0) == 0) f.mhz = std::atoi(valueAfterColon(line).c_str());
  }
}

void readMemory(SystemFacts& f) {
  struct sysinfo si {};
  // totalram counts units of mem_unit bytes; widening before the multiplication keeps a 32-bit
  // unsigned long from overflowing.
  if (::sysinfo(&si) == 0) f.physicalBytes = static_cast<std::uint64_t>(si.totalram) * si.mem_unit;
  rlimit limit{};
  // 2^47 bytes is 128 TiB, the usual user address space on x86-64. It stands in when no lower
  // limit is set.
  const std::uint64_t userSpace = std::uint64_t{1} << 47;
  f.virtualBytes = (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                    limit.rlim_cur < userSpace)
                       ? limit.rlim_cur
                       : userSpace;
}

// The disks are the mounted block devices, each counted once.
void readDisks(SystemFacts& f) {
  std::ifstream mounts("/proc/mounts");
  std::string line;
  std::set<std::string> seen;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint;
    fields >> device >> mountPoint;
    // A device mounted at several places is counted at its first mount only; entries such as proc
    // or tmpfs have no /dev/ path.
    if (device.rfind("/dev/", 0) != 0 || !seen.insert(device).second) continue;
    struct statvfs vfs {};
    if (::statvfs(mountPoint.c_str(), &vfs) == 0) {
      f.diskBytes += static_cast<std::uint64_t>(vfs.f_blocks) * vfs.f_frsize;
    }
  }
}

}  // namespace

SystemFacts LinuxSystemInfo::facts() {
  SystemFacts f;
  readVersion(f);
  readLanguage(f);
  readCpu(f);
  readMemory(f);
  readDisks(f);
  return f;
}

long LinuxSystemInfo::processId() { return static_cast<long>(::getpid()); }

// This is the kernel's thread id, which equals the process id in the main thread.
long LinuxSystemInfo::threadId() { return static_cast<long>(::gettid()); }
