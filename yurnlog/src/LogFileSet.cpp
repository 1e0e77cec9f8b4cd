#include "LogFileSet.h"

#include "DatedFileCleaner.h"
#include "FileSystem.h"
#include "LogFolder.h"
#include "LogPath.h"

namespace {

// How the files of a mode are named.
struct ModeRule {
  bool numbered;  // names carry an index that runs 0 .. count-1
  bool dated;     // names carry the date of the last switch
};

// Indexed by mode; row 0 is unused.
constexpr ModeRule kRules[] = {
    {.numbered = false, .dated = false},
    {.numbered = false, .dated = false},
    {.numbered = true, .dated = false},
    {.numbered = true, .dated = true},
};

constexpr const char* kUnit = "LogFileSet";
constexpr const char* kOpenFailed = "LOG_MODULE_INIT_Ex open file(%s) for write failed.";
constexpr const char* kSwitchFailed = "LogMsg open file(%s) for write failed.";

}  // namespace

LogFileSet::LogFileSet(LogFileSettings settings, LogEnvironment& env) : s_(std::move(settings)), env_(env) {
  if (s_.count == 0) s_.count = 1;
}

LogFileSet::~LogFileSet() { close(); }

void LogFileSet::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

std::string LogFileSet::pathFor(std::uint32_t index) const {
  const ModeRule& rule = kRules[s_.mode];
  std::string name = s_.base;
  if (rule.dated) name += "_" + std::to_string(date_) + "_";
  if (rule.numbered) {
    char number[16];
    std::snprintf(number, sizeof number, "%03u", index);
    name += number;
  }
  return LogPath::joinLogPath(s_.folder, name, s_.extension);
}

bool LogFileSet::openPath(const char* how, const char* failure) {
  file_ = std::fopen(path_.c_str(), how);
  if (!file_) env_.errors.writeErrlog(kUnit, __LINE__, failure, path_.c_str());
  // A buffer as large as the module's flush size turns a flush into one write instead of many.
  if (file_ && s_.bufferSize > 0) {
    if (!buffer_) buffer_ = std::make_unique<char[]>(s_.bufferSize);
    std::setvbuf(file_, buffer_.get(), _IOFBF, s_.bufferSize);
  }
  return file_ != nullptr;
}

bool LogFileSet::readSize(std::uint64_t& size) {
  if (FileSystem::fileSize(file_, size)) return true;
  env_.errors.writeErrlog(kUnit, __LINE__, "Bad file handle %d.", file_ ? ::fileno(file_) : -1);
  return false;
}

void LogFileSet::cleanDated() {
  if (s_.timeSpan == 0) return;
  DatedFileCleaner::cleanDatedLogFiles(FileSystem::listLogFiles(s_.folder, s_.extension), s_.folder, s_.base,
                                       s_.extension, s_.timeSpan, env_.clock);
}

int LogFileSet::openLogFileByMode() {
  const ModeRule& rule = kRules[s_.mode];
  if (!LogFolder::createLogFolder(s_.folder)) {
    env_.errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT_Ex create path(%s) failed.", s_.folder.c_str());
    return 4;
  }
  if (rule.dated) {
    cleanDated();
    LocalTime now;
    if (!env_.clock.now(now)) return 12;
    date_ = now.dateNumber();
  }
  // The first file in index order that is not full; when all are, index 0 again.
  std::uint64_t size = 0;
  for (std::uint64_t i = 0;; ++i) {
    index_ = static_cast<std::uint32_t>(i % s_.count);
    path_ = pathFor(index_);
    if (!openPath("a", kOpenFailed)) return 5;
    if (!rule.numbered || s_.clearAtOpen || i == s_.count) break;
    if (!readSize(size)) return 5;
    if (size < s_.maxFileSize) break;
    close();
  }
  if (!s_.clearAtOpen) {
    if (!readSize(size)) return 5;
    if (size < s_.maxFileSize) {
      written = flushed = size;
      return 0;
    }
  }
  close();
  if (!openPath("w", kOpenFailed)) return 5;
  written = flushed = 0;
  return 0;
}

int LogFileSet::switchLogFile() {
  switch (s_.mode) {
    case 2: return switchRollbackLogFile();
    case 3: return switchDateLogFile();
    default: return switchSimpleLogFile();
  }
}

// A full file is emptied and written again from the start.
int LogFileSet::switchSimpleLogFile() {
  if (written < s_.maxFileSize) return 0;
  closeFullFile();
  return openEmptied(index_);
}

int LogFileSet::switchRollbackLogFile() {
  if (written <= s_.maxFileSize) return 0;
  closeFullFile();
  return openEmptied((index_ + 1) % s_.count);
}

// The date enters the name only here: a new day by itself starts no new file, and the index goes
// on from the previous file.
int LogFileSet::switchDateLogFile() {
  LocalTime now;
  if (!env_.clock.now(now)) return 12;
  if (written <= s_.maxFileSize) return 0;
  closeFullFile();
  cleanDated();
  date_ = now.dateNumber();
  return openEmptied((index_ + 1) % s_.count);
}

void LogFileSet::closeFullFile() {
  close();
  written = flushed = 0;
}

int LogFileSet::openEmptied(std::uint32_t index) {
  index_ = index;
  path_ = pathFor(index_);
  return openPath("w", kSwitchFailed) ? 0 : 5;
}
