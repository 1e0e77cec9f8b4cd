/*
 * Carries a log line from the caller to the file. A line passes writeLevelMsg() for the level,
 * logMsgWrite() for the lock and the file switch, and logMsgWriteFile() for head, text, counters
 * and flush; the first non-zero code ends it. Opening has a fixed order: check the settings, split
 * the name, open the file, tag the module, then write the opening lines along that same path. The
 * byte counters live in the file set and decide both when to switch and when to flush, so an open
 * module changes them only under its lock.
 */
#include "LogModuleContext.h"

#include <stdio.h>

#include <cstring>

#include "LogPath.h"
#include "Scrambler.h"
#include "SystemInfoText.h"

namespace {

constexpr const char* kUnit = "LogModuleContext";
constexpr std::size_t kMaxSourceName = 63;

// The length of a fixed text field, or the field's size when it holds no terminator.
template <std::size_t N>
std::size_t fieldLength(const char (&field)[N]) {
  return strnlen(field, N);
}

template <std::size_t N>
std::string fieldText(const char (&field)[N]) {
  std::size_t n = fieldLength(field);
  return std::string(field, n < N ? n : N - 1);
}

// The checks made before anything is built. Besides the plain range checks, a file name without
// terminator, a zero file count for the numbered modes and a negative age are refused.
bool acceptable(const LogModuleConfig& s) {
  if (s.max_file_size == 0 || s.level < 1 || s.level > 9 || s.mode < 1 || s.mode > 3) return false;
  std::size_t nameLength = fieldLength(s.file_name);
  if (nameLength == 0 || nameLength == sizeof s.file_name) return false;
  if (s.mode != 1 && s.max_backup_index == 0) return false;
  return !(s.mode == 3 && s.time_span < 0);
}

// Lines are written in the stream until the flush size is reached, so a stream buffer of that size
// turns a flush into one write; beyond 1 MiB the C library's writes are as cheap. 0 keeps the C
// library's own buffer.
std::uint32_t streamBufferSize(std::uint32_t flushSize) {
  constexpr std::uint32_t kMaxBuffer = 1u << 20;
  // With a BUFSIZ of 8192, a flush size of 4096 gives 0, 65536 is taken as it is and 4 MiB becomes
  // 1 MiB.
  if (flushSize <= BUFSIZ) return 0;
  return flushSize < kMaxBuffer ? flushSize : kMaxBuffer;
}

}  // namespace

LogModuleContext::LogModuleContext(LogEnvironment& env, const LogModuleConfig& s)
    : level_(s.level),
      env_(env),
      head_(LogLineFormat::parse(fieldText(s.format).c_str())),
      moduleName_(fieldText(s.module_name)),
      flushSize_(s.flush_size),
      scramble_(s.encrypt == 1) {}

LogModuleContext::~LogModuleContext() = default;

int LogModuleContext::openLogModule(const LogModuleConfig* settings, LogEnvironment& env,
                                    std::unique_ptr<LogModuleContext>& out) {
  out.reset();
  if (!settings || !acceptable(*settings)) return 1;
  const LogModuleConfig& s = *settings;
  LogPathParts parts = LogPath::splitLogPath(fieldText(s.file_name));
  // A filled name field can still hold no name: "logs/" and ".log" both split into an empty one.
  if (parts.name.empty()) {
    env.errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT_Ex file_name is null");
    return 1;
  }
  std::unique_ptr<LogModuleContext> module(new LogModuleContext(env, s));
  if (int result = module->openFiles(s, parts)) return result;
  module->tag_ = kTag;
  // A failed opening line fails the whole open: the module is destroyed, its file set closes the
  // file and out stays empty.
  if (int result = module->writeSysConfInfo(s)) return result;
  if (int result = module->writePidAndTid(s)) return result;
  out = std::move(module);
  return 0;
}

int LogModuleContext::openFiles(const LogModuleConfig& s, const LogPathParts& parts) {
  std::string folder = LogPath::moduleFolder(parts, env_.libraryFolder);
  if (folder.size() > LogPath::kMaxFolder) return 9;
  // Level 9 lies above the line levels 1 to 8, so no file set is made and files_ stays null.
  if (level_ == 9) return 0;
  files_ = std::make_unique<LogFileSet>(
      LogFileSettings{
          .mode = s.mode,
          .maxFileSize = s.max_file_size,
          .count = s.max_backup_index,
          .folder = std::move(folder),
          .base = parts.name,
          .extension = parts.extension,
          .clearAtOpen = LogLineFormat::parse(fieldText(s.format).c_str()).has('C'),
          .timeSpan = s.time_span,
          .bufferSize = streamBufferSize(s.flush_size),
      },
      env_);
  return files_->openLogFileByMode();
}

int LogModuleContext::writeSysConfInfo(const LogModuleConfig& s) {
  LogLineFormat letters = LogLineFormat::parse(fieldText(s.SysConfFormat).c_str());
  // N wins over other letters, and an empty setting parses as N, so it writes no line either.
  if (letters.has('N')) return 0;
  // The system is asked only when a part is wanted; without one the line is the head alone.
  const bool anyPart = letters.has('O') || letters.has('C') || letters.has('M');
  return writeLevelMsg(1, anyPart ? SystemInfoText::collectSysConfInfo(env_.system.facts(), letters) : std::string());
}

int LogModuleContext::writePidAndTid(const LogModuleConfig& s) {
  LogLineFormat letters = LogLineFormat::parse(fieldText(s.PidAndTid).c_str());
  if (letters.has('N')) return 0;
  return writeLevelMsg(1, SystemInfoText::formatPidAndTid(env_.system.processId(), env_.system.threadId(), letters));
}

// Needs the lock, both for the unlocked write and for line_. The text must not be empty: it is
// written as one item, and a size of zero yields 0 items, which would be reported as failure 7.
int LogModuleContext::writeBytes(std::string_view bytes, const char* failure) {
  const char* data = bytes.data();
  if (scramble_) {
    line_.assign(bytes);
    Scrambler::apply(line_.data(), line_.size());
    data = line_.data();
  }
  // The module's lock already serialises the stream.
  std::size_t items = ::fwrite_unlocked(data, bytes.size(), 1, files_->file());
  if (items != 1) {
    env_.errors.writeErrlog(kUnit, __LINE__, failure, static_cast<int>(items));
    return 7;
  }
  return 0;
}

int LogModuleContext::writeLevelMsg(int level, std::string_view text) {
  // level_ is set only in the constructor, so a filtered line can be dropped without taking the
  // lock.
  if (level < level_) return 0;
  return logMsgWrite(level, text);
}

int LogModuleContext::logMsgWrite(int level, std::string_view text) {
  std::lock_guard<ModuleLock> lock(mutex_);
  if (!files_ || !files_->file()) return 1;
  // The test sees what earlier lines left: with a limit of 1000, a line counted as 50 that starts
  // at 990 stays whole in its file, and the next line triggers the switch. If the new file cannot
  // be opened the stream is null, and later lines get 1.
  if (int result = files_->switchLogFile()) return result;
  return logMsgWriteFile(level, text);
}

int LogModuleContext::logMsgWriteFile(int level, std::string_view text) {
  LocalTime now;
  if (head_.needsClock() && !env_.clock.now(now)) return 12;
  std::string& head = headText_;
  head.clear();
  // written is read after the switch and before this line is counted, so the flag is false for the
  // first line of an empty file.
  head_.build(head, files_->written > 0, now, level, moduleName_, LineSource{sourceFile_, sourceLine_});
  if (!head.empty()) {
    if (int result = writeBytes(head, "logMsgWriteFile fwrite failed(errorcode:%d).")) return result;
    files_->written += head.size() + 1;
  }
  if (!text.empty()) {
    if (int result = writeBytes(text, "logMsgWriteFile vfprintf failed(errorcode:%d).")) return result;
    files_->written += text.size();
  }
  // Opening an existing file sets both counters to its size, so bytes from earlier runs do not
  // bring the flush forward.
  if (flushSize_ == 0 || files_->written - files_->flushed >= flushSize_) {
    if (int result = flushFile()) return result;
    files_->flushed = files_->written;
  }
  return 0;
}

// The caller must hold the lock; it is not recursive, so taking it again here would block forever.
int LogModuleContext::flushFile() {
  int flushed = std::fflush(files_->file());
  if (flushed == 0) return 0;
  env_.errors.writeErrlog(kUnit, __LINE__, "LogMsg fflush(%d) = %d failed", ::fileno(files_->file()), flushed);
  return 7;
}

int LogModuleContext::flush() {
  std::lock_guard<ModuleLock> lock(mutex_);
  if (!files_ || !files_->file() || files_->written <= files_->flushed) return 0;
  files_->flushed = files_->written;
  return flushFile();
}

// The source applies to later lines from any thread until another usable pair arrives. It is
// stored under the lock because building a head reads it there.
void LogModuleContext::setSource(const char* file, int line) {
  if (!file || !*file || line <= 0) return;
  std::string_view name = LogPath::lastComponent(file);
  std::lock_guard<ModuleLock> lock(mutex_);
  sourceFile_.assign(name.substr(0, kMaxSourceName));
  sourceLine_ = line;
}

// A second call does no harm: the file set has dropped its stream pointer, so nothing is closed
// twice, and flush() then returns 0.
void LogModuleContext::close() {
  std::lock_guard<ModuleLock> lock(mutex_);
  tag_ = 0;
  if (files_) files_->close();
}
