#pragma once
// The process's resident memory from /proc, for tests that bound what a call holds at its peak.
#include <fstream>
#include <string>

namespace tolvtest {

// A "VmHWM" or "VmRSS" line of /proc/self/status, in KiB; -1 when missing.
inline long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// Sets the peak (VmHWM) back to the present size (Linux 4.0 and later) and returns the size to
// measure growth from: the present size, or the old peak when the reset is not possible.
inline long resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear ? statusKiB("VmRSS") : statusKiB("VmHWM");
}

// How far the peak grew beyond a value of resetPeakMemory, in KiB.
inline long peakGrowthKiB(long since) { return statusKiB("VmHWM") - since; }

// The sanitizer keeps freed memory in quarantine: peaks say nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPeaksAreMeaningful = false;
#else
constexpr bool kPeaksAreMeaningful = true;
#endif

}  // namespace tolvtest
