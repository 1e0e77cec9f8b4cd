#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Deletes the log files of one folder that are more than a day old, judged by the date glog
// puts into their names (...YYYYMMDD-HHMMSS.pid). Runs once at start and then every 12 hours.
class LogCleanup {
public:
    static constexpr uint32_t kPeriodMs = 43200000;

    explicit LogCleanup(std::string folder) : m_folder(std::move(folder)) {}
    // One pass over the folder with today's local date; returns how many files were deleted.
    // A missing folder is skipped quietly.
    int runOnce() const;
    // Starts the endless clean-up loop on a detached thread.
    void logCleanupThread() const;
    // The file's date from its name as days since the epoch, or -1 when the name carries none.
    static long fileDay(const std::string& name);
    static long dayNumber(int year, int month, int day);

private:
    std::string m_folder;
};
