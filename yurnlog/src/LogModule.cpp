/*
 * Opens one log module from its settings and writes lines through it. open() builds the object,
 * has openFiles() open the file and sends the opening lines through the same write() that later
 * lines use; the caller gets the module only when all of this worked. write() filters by level,
 * takes the lock, lets the file set switch files, then writes head and text and flushes by byte
 * count. flush(), setSource() and close() take the same lock, which guards the stream, its
 * counters, the source and the scratch texts.
 */
#include "LogModule.h"

#include <stdio.h>

#include <cstring>

#include "LogPath.h"
#include "Scrambler.h"
#include "SystemInfoText.h"

namespace {

constexpr const char* kUnit = "LogModule";
constexpr std::size_t kMaxSourceName = 63;

// The length of a fixed text field, or the field's size when it holds no terminator.
template <std::size_t N>
std::size_t fieldLength(const char (&field)[N]) {
  return strnlen(field, N);
}

// Text from a field without terminator loses its last character: a full field of 8 gives 7.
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
  // Mode 1 passes with a zero count, which the constructor of the file set raises to 1.
  if (s.mode != 1 && s.max_backup_index == 0) return false;
  return !(s.mode == 3 && s.time_span < 0);
}

}  // namespace

LogModule::LogModule(LogEnvironment& env, const LogModuleConfig& s)
    : level_(s.level),
      env_(env),
      head_(FormatLetters::parse(fieldText(s.format).c_str())),
      moduleName_(fieldText(s.module_name)),
      flushSize_(s.flush_size),
      scramble_(s.encrypt == 1) {}

LogModule::~LogModule() = default;

int LogModule::open(const LogModuleConfig* settings, LogEnvironment& env, std::unique_ptr<LogModule>& out) {
  out.reset();
  if (!settings || !acceptable(*settings)) return 1;
  const LogModuleConfig& s = *settings;
  LogPathParts parts = LogPath::split(fieldText(s.file_name));
  if (parts.name.empty()) {
    env.errors.report(kUnit, __LINE__, "LOG_MODULE_INIT_Ex file_name is null");
    return 1;
  }
  // From here a failure returns with out still empty, and the unique_ptr destroys the module and
  // its file set, which closes the file.
  std::unique_ptr<LogModule> module(new LogModule(env, s));
  if (int result = module->openFiles(s, parts)) return result;
  module->tag_ = kTag;
  if (int result = module->writeOpeningLines(s)) return result;
  out = std::move(module);
  return 0;
}

int LogModule::openFiles(const LogModuleConfig& s, const LogPathParts& parts) {
  LogFileSettings fs;
  fs.mode = s.mode;
  fs.folder = LogPath::moduleFolder(parts, env_.libraryFolder);
  // Tested ahead of the level, so an overlong folder gives 9 even at level 9, where no file is
  // opened.
  if (fs.folder.size() > LogPath::kMaxFolder) return 9;
  if (level_ == 9) return 0;
  fs.base = parts.name;
  fs.extension = parts.extension;
  fs.maxFileSize = s.max_file_size;
  fs.count = s.max_backup_index;
  fs.timeSpan = s.time_span;
  fs.clearAtOpen = FormatLetters::parse(fieldText(s.format).c_str()).has('C');
  // Lines are written in the stream until the flush size is reached; beyond 1 MiB the C
  // library's writes are as cheap.
  constexpr std::uint32_t kMaxBuffer = 1u << 20;
  if (s.flush_size > BUFSIZ) fs.bufferSize = s.flush_size < kMaxBuffer ? s.flush_size : kMaxBuffer;
  files_ = std::make_unique<LogFileSet>(fs, env_);
  return files_->open();
}

// Both lines go out at level 1, so a module with a higher level filters them out and still opens
// with 0.
int LogModule::writeOpeningLines(const LogModuleConfig& s) {
  FormatLetters system = FormatLetters::parse(fieldText(s.SysConfFormat).c_str());
  if (!system.has('N')) {
    std::string text = system.has('O') || system.has('C') || system.has('M')
                           ? SystemInfoText::describe(env_.system.facts(), system)
                           : std::string();
    if (int result = write(1, text)) return result;
  }
  FormatLetters ids = FormatLetters::parse(fieldText(s.PidAndTid).c_str());
  if (!ids.has('N')) {
    if (int result = write(1, SystemInfoText::pidAndTid(env_.system.processId(), env_.system.threadId(), ids))) {
      return result;
    }
  }
  return 0;
}

// Scrambling works in place, so it runs on a copy in line_ and the caller's text stays as it was.
// The bytes go out as one item, and fwrite returns 0 items for an empty text, so callers skip
// empty ones.
int LogModule::writeBytes(std::string_view bytes, const char* failure) {
  const char* data = bytes.data();
  if (scramble_) {
    line_.assign(bytes);
    Scrambler::apply(line_.data(), line_.size());
    data = line_.data();
  }
  // The module's lock already serialises the stream.
  std::size_t items = ::fwrite_unlocked(data, bytes.size(), 1, files_->file());
  if (items != 1) {
    env_.errors.report(kUnit, __LINE__, failure, static_cast<int>(items));
    return 7;
  }
  return 0;
}

int LogModule::write(int level, std::string_view text) {
  if (level < level_) return 0;
  std::lock_guard<ModuleLock> lock(mutex_);
  if (!files_ || !files_->file()) return 1;
  // Switching comes before the head is built, so head and text land in the same file and the
  // counter read below belongs to that file.
  if (int result = files_->switchIfFull()) return result;

  LocalTime now;
  if (head_.needsClock() && !env_.clock.now(now)) return 12;
  std::string& head = headText_;
  head.clear();
  head_.build(head, files_->written > 0, now, level, moduleName_, LineSource{sourceFile_, sourceLine_});
  if (!head.empty()) {
    if (int result = writeBytes(head, "logMsgWriteFile fwrite failed(errorcode:%d).")) return result;
    files_->written += head.size() + 1;
  }
  if (!text.empty()) {
    if (int result = writeBytes(text, "logMsgWriteFile vfprintf failed(errorcode:%d).")) return result;
    files_->written += text.size();
  }
  // With a flush size of 4096 and the last flush at 8000, the next comes once written reaches
  // 12096; a size of 0 flushes after each line.
  if (flushSize_ == 0 || files_->written - files_->flushed >= flushSize_) {
    if (int result = flushFile()) return result;
    files_->flushed = files_->written;
  }
  return 0;
}

// Takes no lock itself, since write() and flush() call it with the lock held.
int LogModule::flushFile() {
  int flushed = std::fflush(files_->file());
  if (flushed == 0) return 0;
  env_.errors.report(kUnit, __LINE__, "LogMsg fflush(%d) = %d failed", ::fileno(files_->file()), flushed);
  return 7;
}

int LogModule::flush() {
  std::lock_guard<ModuleLock> lock(mutex_);
  if (!files_ || !files_->file() || files_->written <= files_->flushed) return 0;
  files_->flushed = files_->written;
  return flushFile();
}

// A null or empty file, or a line below 1, leaves the earlier source in force.
void LogModule::setSource(const char* file, int line) {
  if (!file || !*file || line <= 0) return;
  std::string_view name = LogPath::lastComponent(file);
  std::lock_guard<ModuleLock> lock(mutex_);
  sourceFile_.assign(name.substr(0, kMaxSourceName));
  sourceLine_ = line;
}

// Waits for a line in progress; later lines that pass the level find no stream and get 1.
void LogModule::close() {
  std::lock_guard<ModuleLock> lock(mutex_);
  tag_ = 0;
  if (files_) files_->close();
}
