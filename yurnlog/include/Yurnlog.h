// Yurnlog: INI-configured file logging. Every export is a plain C function bound by name.
#pragma once

#include <stdint.h>

// Keeps a function visible to a lookup by name even when the library is built with hidden default
// visibility.
#define YURNLOG_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// The address of an open module, or 0 for none. Passed by value to every logging call.
typedef uint64_t LOG_HANDLE;

// LogConfigReader repeats these numbers in its name table and LineHead::tag uses 1 to 8 as an
// index, so renumbering must reach both. 0 stays free because a name lookup returns it for an
// unknown name.
enum LogLevel {
  Log_Level_Trace = 1,
  Log_Level_Debug = 2,
  Log_Level_Info = 3,
  Log_Level_Notice = 4,
  Log_Level_Warn = 5,
  Log_Level_Error = 6,
  Log_Level_Crit = 7,
  Log_Level_Fatal = 8,
  Log_Level_Disable = 9
};

enum LogMode { Log_Mode_Simple = 1, Log_Mode_Rollback = 2, Log_Mode_Date = 3 };

// The numbers have gaps. A caller bound by name sees only the number, so a new result takes a free
// value and leaves the others in place.
enum LogModuleResult {
  LOG_RESULT_OK = 0,
  LOG_RESULT_INVALID = 1,
  LOG_RESULT_FOLDER = 4,
  LOG_RESULT_OPEN = 5,
  LOG_RESULT_WRITE = 7,
  LOG_RESULT_SETTINGS = 9,
  LOG_RESULT_FORMAT = 10,
  LOG_RESULT_CLOCK = 12
};

// The complete settings record (548 bytes).
typedef struct LogModuleConfig {
  // No padding arises, since every array length is a multiple of 4: 4 + 260 + 6 * 4 + 4 * 64 + 4 =
  // 548. Adding or moving a field breaks callers built against this layout.
  int32_t size;
  char file_name[260];
  int32_t mode;
  int32_t level;
  uint32_t max_file_size;
  // The INI reader fills this only when mode is not Log_Mode_Simple.
  uint32_t max_backup_index;
  uint32_t flush_size;
  // The INI reader fills this only for Log_Mode_Date.
  int32_t time_span;
  char format[64];
  char SysConfFormat[64];
  char PidAndTid[64];
  char module_name[64];
  int32_t encrypt;
} LogModuleConfig;

// The shorter settings record of LOG_MODULE_INIT_Ex.
typedef struct LogModuleConfigEx {
  // From here to format the fields match LogModuleConfig in order and type.
  char file_name[260];
  int32_t mode;
  int32_t level;
  uint32_t max_file_size;
  uint32_t max_backup_index;
  uint32_t flush_size;
  int32_t time_span;
  char format[64];
} LogModuleConfigEx;

YURNLOG_API int LOG_MODULE_INIT(const char* ini_path, const char* section, LOG_HANDLE* handle);
YURNLOG_API int LOG_MODULE_INIT_Ex(const LogModuleConfigEx* settings, LOG_HANDLE* handle);
YURNLOG_API int LOG_MODULE_INIT_New_Ex(const LogModuleConfig* settings, LOG_HANDLE* handle);
YURNLOG_API void LOG_MODULE_DESTORY(LOG_HANDLE* handle);
YURNLOG_API int LOG_LEVEL(LOG_HANDLE handle);

// The attribute makes the compiler check the arguments from the third on against fmt.
YURNLOG_API int LOG_TRACE(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_DEBUG(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_INFO(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_NOTICE(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_WARN(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_ERROR(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_CRIT(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
YURNLOG_API int LOG_FATAL(LOG_HANDLE handle, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

YURNLOG_API int LOG_MSG_FLUSH(LOG_HANDLE handle);
YURNLOG_API void SourceInfo(LOG_HANDLE handle, const char* file, int line);
YURNLOG_API int FileConvert(const char* source, const char* target);

#ifdef __cplusplus
}
#endif
