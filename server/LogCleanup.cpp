/*
 * Lists a folder, reads a day number out of each name and unlinks the files dated two or more days
 * before today. Names without a usable date, and directories, are left alone. The background loop
 * repeats this pass on its own copy of the object.
 */
#include "server/LogCleanup.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Console.h"

long LogCleanup::dayNumber(int year, int month, int day) {
    // Days from civil date (proleptic Gregorian), 1970-01-01 is day 0.
    year -= month <= 2;
    const long era = (year >= 0 ? year : year - 399) / 400;
    const long yoe = year - era * 400;
    // Months count from March, so the leap day comes last. For 1970-01-01 the year is 1969 and the
    // month index 10: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

long LogCleanup::fileDay(const std::string& name) {
    const size_t dash = name.rfind('-');
    // Eight characters must precede the last dash: "app.20240305-101500.77" gives "20240305".
    if (dash == std::string::npos || dash < 8) return -1;
    const std::string stamp = name.substr(dash - 8, 8);
    // With digits alone, std::stoi below cannot throw.
    for (char c : stamp) {
        if (c < '0' || c > '9') return -1;
    }
    const int year = std::stoi(stamp.substr(0, 4));
    const int month = std::stoi(stamp.substr(4, 2));
    const int day = std::stoi(stamp.substr(6, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31) return -1;
    return dayNumber(year, month, day);
}

int LogCleanup::runOnce() const {
    DIR* dir = opendir(m_folder.c_str());
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);

    const std::tm now = platform::Clock::localNow();
    const long today = dayNumber(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
    std::string prefix = m_folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    int deleted = 0;
    for (const std::string& name : names) {
        if (name == "." || name == "..") continue;
        // On 10 March a file of the 9th stays (difference 1) and one of the 8th goes (2). Future
        // dates give a negative difference and stay.
        const long day = fileDay(name);
        // Today's and yesterday's files stay.
        if (day < 0 || today - day <= 1) continue;
        const std::string path = prefix + name;
        struct stat st {};
        // lstat judges a symbolic link itself, and unlink removes the link, not its target.
        if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        platform::Console::line("delete:" + path);
        if (unlink(path.c_str()) == 0) ++deleted;
    }
    return deleted;
}

void LogCleanup::logCleanupThread() const {
    // The copy keeps the detached thread independent of this object's lifetime.
    std::thread([cleanup = *this] {
        for (;;) {
            cleanup.runOnce();
            platform::Clock::sleepMs(kPeriodMs);
        }
    }).detach();
}
