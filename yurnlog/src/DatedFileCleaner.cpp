/*
 * Picks a module's dated files out of a folder listing by name alone and deletes the old ones.
 * dateOf rejects foreign names with -1, and cleanDatedLogFiles compares each remaining date with
 * the clock.
 */
#include "DatedFileCleaner.h"

#include "FileSystem.h"

int DatedFileCleaner::dateOf(const std::string& fileName, const std::string& base, const std::string& extension) {
  std::size_t dot = fileName.rfind('.');
  std::string name = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
  // The 13 characters are "_", eight date digits, "_" and a three-digit counter:
  // "app_20240305_001" has 3 + 13.
  if (ext != extension || name.size() != base.size() + 13 || name.compare(0, base.size(), base) != 0) return -1;
  int date = 0;
  for (std::size_t i = base.size() + 1; i < base.size() + 9; ++i) {
    char c = name[i];
    if (c < '0' || c > '9') return -1;
    date = date * 10 + (c - '0');
  }
  return date;
}

void DatedFileCleaner::cleanDatedLogFiles(const std::vector<std::string>& names, const std::string& folder,
                                          const std::string& base, const std::string& extension, int timeSpan,
                                          Clock& clock) {
  for (const std::string& name : names) {
    int date = dateOf(name, base, extension);
    if (date < 0) continue;
    LocalTime now;
    if (!clock.now(now)) return;
    // Splits 20240305 into 2024, 3 and 5. The division counts only full days since that midnight.
    long long age = (now.epochSeconds - clock.midnight(date / 10000, date / 100 % 100, date % 100)) / 86400;
    if (age >= timeSpan && !FileSystem::removeFile(folder + name)) return;
  }
}
