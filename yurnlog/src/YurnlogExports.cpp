// The exported C functions: argument checks, the handle, and the calls into the modules.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "FileSystem.h"
#include "LogConfigReader.h"
#include "LogEnvironment.h"
#include "LogModuleContext.h"
#include "MessageFormatter.h"
#include "ModuleRegistry.h"
#include "Scrambler.h"
#include "Yurnlog.h"

namespace {

constexpr const char* kUnit = "YurnlogExports";
// The INI path and section buffers hold this many characters.
constexpr std::size_t kMaxIniArgument = 263;

// Opens the module and makes its handle known: only registered handles are ever followed.
int openAndRegister(const LogModuleConfig* settings, LOG_HANDLE* handle) {
  if (!handle) return 1;
  *handle = 0;
  std::unique_ptr<LogModuleContext> module;
  int result = LogModuleContext::openLogModule(settings, LogEnvironment::process(), module);
  if (result == 0) *handle = ModuleRegistry::instance().add(std::move(module));
  return result;
}

// The body of the eight level exports: the handle check, then the message formatted and written.
// A message the module's level filters out is not formatted at all.
int levelExport(LOG_HANDLE handle, int level, const char* fmt, std::va_list args) {
  if (!fmt) return 1;
  return ModuleRegistry::instance().with(handle, 1, [&](LogModuleContext& module) {
    if (level < module.level()) return 0;
    std::string_view text;
    if (!MessageFormatter::format(fmt, args, text)) return 0;
    return module.writeLevelMsg(level, text);
  });
}

bool tooLong(const char* text, const char* what) {
  if (strnlen(text, kMaxIniArgument + 1) <= kMaxIniArgument) return false;
  LogEnvironment::process().errors.writeErrlog(
      kUnit, __LINE__, "LOG_MODULE_INIT Invalid param:%s is longer than %zu characters", what, kMaxIniArgument);
  return true;
}

}  // namespace

extern "C" {

int LOG_MODULE_INIT(const char* ini_path, const char* section, LOG_HANDLE* handle) {
  LogEnvironment& env = LogEnvironment::process();
  if (!handle) {
    env.errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT Invalid param:a_log_handle is null");
    return 1;
  }
  *handle = 0;
  const char* path = ini_path ? ini_path : "null";
  const char* name = section ? section : "null";
  if (tooLong(path, "ini_path") || tooLong(name, "section")) return 1;
  LogModuleConfig settings{};
  LogConfigReader::readLogConfig(settings, path, name, env.errors);
  int result = openAndRegister(&settings, handle);
  return result == 1 ? 9 : result;
}

int LOG_MODULE_INIT_Ex(const LogModuleConfigEx* settings, LOG_HANDLE* handle) {
  if (!settings) return openAndRegister(nullptr, handle);
  // The short record has no header lines, no module name and no scrambling.
  LogModuleConfig full{
      .size = sizeof(LogModuleConfig),
      .file_name = {},
      .mode = settings->mode,
      .level = settings->level,
      .max_file_size = settings->max_file_size,
      .max_backup_index = settings->max_backup_index,
      .flush_size = settings->flush_size,
      .time_span = settings->time_span,
      .format = {},
      .SysConfFormat = "%N",
      .PidAndTid = "%N",
      .module_name = "",
      .encrypt = 0,
  };
  std::memcpy(full.file_name, settings->file_name, sizeof full.file_name);
  std::memcpy(full.format, settings->format, sizeof full.format);
  return openAndRegister(&full, handle);
}

int LOG_MODULE_INIT_New_Ex(const LogModuleConfig* settings, LOG_HANDLE* handle) {
  return openAndRegister(settings, handle);
}

void LOG_MODULE_DESTORY(LOG_HANDLE* handle) {
  if (!handle || *handle == 0) return;
  if (ModuleRegistry::instance().destroy(*handle)) *handle = 0;
}

int LOG_LEVEL(LOG_HANDLE handle) {
  return ModuleRegistry::instance().with(handle, 9, [](LogModuleContext& module) { return module.level(); });
}

#define YURNLOG_LEVEL_EXPORT(NAME, LEVEL)                  \
  int NAME(LOG_HANDLE handle, const char* fmt, ...) {      \
    std::va_list args;                                     \
    va_start(args, fmt);                                   \
    int result = levelExport(handle, LEVEL, fmt, args);    \
    va_end(args);                                          \
    return result;                                         \
  }

YURNLOG_LEVEL_EXPORT(LOG_TRACE, 1)
YURNLOG_LEVEL_EXPORT(LOG_DEBUG, 2)
YURNLOG_LEVEL_EXPORT(LOG_INFO, 3)
YURNLOG_LEVEL_EXPORT(LOG_NOTICE, 4)
YURNLOG_LEVEL_EXPORT(LOG_WARN, 5)
YURNLOG_LEVEL_EXPORT(LOG_ERROR, 6)
YURNLOG_LEVEL_EXPORT(LOG_CRIT, 7)
YURNLOG_LEVEL_EXPORT(LOG_FATAL, 8)

int LOG_MSG_FLUSH(LOG_HANDLE handle) {
  return ModuleRegistry::instance().with(handle, 1, [](LogModuleContext& module) { return module.flush(); });
}

void SourceInfo(LOG_HANDLE handle, const char* file, int line) {
  ModuleRegistry::instance().with(handle, 0, [&](LogModuleContext& module) {
    module.setSource(file, line);
    return 0;
  });
}

// Beyond the plain copy: a target naming the source itself is refused (opening it would empty the
// source before it is read), and failed reads and writes give 7.
int FileConvert(const char* source, const char* target) {
  if (!source || !target) return 1;
  if (FileSystem::sameFile(source, target)) return 1;
  std::FILE* in = std::fopen(source, "rb");
  if (!in) return 5;
  std::FILE* out = std::fopen(target, "wb");
  if (!out) {
    std::fclose(in);
    return 5;
  }
  char block[65536];
  bool failed = false;
  while (std::size_t n = std::fread(block, 1, sizeof block, in)) {
    Scrambler::apply(block, n);
    if (std::fwrite(block, 1, n, out) != n) {
      failed = true;
      break;
    }
  }
  failed = failed || std::ferror(in);
  std::fclose(in);
  failed = (std::fclose(out) != 0) || failed;
  return failed ? 7 : 0;
}

}  // extern "C"
