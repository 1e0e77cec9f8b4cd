// The exported C functions: argument checks, the handle, and the calls into the modules.
#include <cstdarg>
#include <cstring>
#include <memory>
#include <string_view>

#include "LogConfigReader.h"
#include "LogEnvironment.h"
#include "LogModule.h"
#include "MessageFormatter.h"
#include "ModuleRegistry.h"
#include "Scrambler.h"
#include "Yurnlog.h"

namespace {

constexpr const char* kUnit = "YurnlogExports";
// The INI path and section buffers hold this many characters.
constexpr std::size_t kMaxIniArgument = 263;

int openModule(const LogModuleConfig* settings, LOG_HANDLE* handle) {
  if (!handle) return 1;
  *handle = 0;
  std::unique_ptr<LogModule> module;
  int result = LogModule::open(settings, LogEnvironment::process(), module);
  if (result == 0) *handle = ModuleRegistry::instance().add(std::move(module));
  return result;
}

int writeLevelMsg(LOG_HANDLE handle, int level, const char* fmt, std::va_list args) {
  if (!fmt) return 1;
  return ModuleRegistry::instance().with(handle, 1, [&](LogModule& module) {
    if (level < module.level()) return 0;
    std::string_view text;
    if (!MessageFormatter::format(fmt, args, text)) return 0;
    return module.write(level, text);
  });
}

bool tooLong(const char* text, const char* what) {
  if (strnlen(text, kMaxIniArgument + 1) <= kMaxIniArgument) return false;
  LogEnvironment::process().errors.report(kUnit, __LINE__, "LOG_MODULE_INIT Invalid param:%s is longer than %zu characters",
                                          what, kMaxIniArgument);
  return true;
}

}  // namespace

extern "C" {

int LOG_MODULE_INIT(const char* ini_path, const char* section, LOG_HANDLE* handle) {
  LogEnvironment& env = LogEnvironment::process();
  if (!handle) {
    env.errors.report(kUnit, __LINE__, "LOG_MODULE_INIT Invalid param:a_log_handle is null");
    return 1;
  }
  *handle = 0;
  const char* path = ini_path ? ini_path : "null";
  const char* name = section ? section : "null";
  if (tooLong(path, "ini_path") || tooLong(name, "section")) return 1;
  LogModuleConfig settings{};
  LogConfigReader::read(settings, path, name, env.errors);
  int result = openModule(&settings, handle);
  return result == 1 ? 9 : result;
}

int LOG_MODULE_INIT_Ex(const LogModuleConfigEx* settings, LOG_HANDLE* handle) {
  if (!settings) return openModule(nullptr, handle);
  LogModuleConfig full{};
  full.size = sizeof(LogModuleConfig);
  std::memcpy(full.file_name, settings->file_name, sizeof full.file_name);
  full.mode = settings->mode;
  full.level = settings->level;
  full.max_file_size = settings->max_file_size;
  full.max_backup_index = settings->max_backup_index;
  full.flush_size = settings->flush_size;
  full.time_span = settings->time_span;
  std::memcpy(full.format, settings->format, sizeof full.format);
  std::strcpy(full.SysConfFormat, "%N");
  std::strcpy(full.PidAndTid, "%N");
  return openModule(&full, handle);
}

int LOG_MODULE_INIT_New_Ex(const LogModuleConfig* settings, LOG_HANDLE* handle) {
  return openModule(settings, handle);
}

void LOG_MODULE_DESTORY(LOG_HANDLE* handle) {
  if (!handle || *handle == 0) return;
  if (ModuleRegistry::instance().destroy(*handle)) *handle = 0;
}

int LOG_LEVEL(LOG_HANDLE handle) {
  return ModuleRegistry::instance().with(handle, 9, [](LogModule& module) { return module.level(); });
}

#define YURNLOG_LEVEL_EXPORT(NAME, LEVEL)                  \
  int NAME(LOG_HANDLE handle, const char* fmt, ...) {      \
    std::va_list args;                                     \
    va_start(args, fmt);                                   \
    int result = writeLevelMsg(handle, LEVEL, fmt, args);  \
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
  return ModuleRegistry::instance().with(handle, 1, [](LogModule& module) { return module.flush(); });
}

void SourceInfo(LOG_HANDLE handle, const char* file, int line) {
  ModuleRegistry::instance().with(handle, 0, [&](LogModule& module) {
    module.setSource(file, line);
    return 0;
  });
}

int FileConvert(const char* source, const char* target) { return Scrambler::convertFile(source, target); }

}  // extern "C"
