/*
 * Turns one INI section into a LogModuleConfig, one key at a time through IniReader. Small tables
 * describe the keys: NamedKey for words that stand for a number, LettersKey for format texts, each
 * with its fallback and report text. The read functions share these tables and report replaced
 * values to the ErrorLog. Mode has to be read before the numbers and time_span, because it decides
 * which of them are read.
 */
#include "LogConfigReader.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "IniReader.h"

namespace {

struct Named {
  const char* name;
  int value;
};

constexpr Named kLevels[] = {
    {"Log_Level_Trace", 1}, {"Log_Level_Debug", 2}, {"Log_Level_Info", 3},
    {"Log_Level_Notice", 4}, {"Log_Level_Warn", 5}, {"Log_Level_Error", 6},
    {"Log_Level_Crit", 7},  {"Log_Level_Fatal", 8}, {"Log_Level_Disable", 9},
};

constexpr Named kModes[] = {
    {"Log_Mode_Simple", 1},
    {"Log_Mode_Rollback", 2},
    {"Log_Mode_Date", 3},
};

template <std::size_t N>
int lookup(const Named (&table)[N], const char* name) {
  // No table row may have the value 0, since 0 is the answer for an unknown name.
  for (const Named& row : table) {
    if (strcasecmp(row.name, name) == 0) return row.value;
  }
  return 0;
}

// N comes from the array itself, so the copy is cut to the field's real size and always ends in
// NUL.
template <std::size_t N>
void copyField(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

constexpr const char* kUnit = "LogConfigReader";
constexpr const char* kDefaultName = "default.log";

// The configured name, completed when it names only a folder or a drive. Empty when the completed
// name does not fit the record: the opener then refuses the module.
void readFileName(LogModuleConfig& s, const char* ini, const char* section, ErrorLog& errors) {
  // Larger than the 260-byte field on purpose: a name that is too long for the record is then seen
  // as such instead of arriving already cut.
  char buffer[1024];
  IniReader::readProfileString(section, "file_name", "", buffer, sizeof buffer, ini);
  std::string name = buffer;
  const std::size_t capacity = sizeof(s.file_name) - 1;
  bool defaulted = true;
  // The empty test also protects the name.back() calls in the branches below.
  if (name.empty() || name.size() > capacity) {
    name = kDefaultName;
  } else if (name.back() == '/' || name.back() == '\\') {
    // "/var/log/" becomes "/var/log/default.log"; in the next branch "D:" becomes
    // "D:/default.log".
    name += kDefaultName;
  } else if (name.back() == ':') {
    name += std::string("/") + kDefaultName;
  } else {
    defaulted = false;
  }
  if (defaulted) {
    errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT log_file_name not set, use default name default.log");
  }
  // Only a completed name can still be too long here: a folder of 255 characters passes the first
  // test, but the 11 of "default.log" bring it to 266, above the 259 allowed.
  if (name.size() > capacity) {
    errors.writeErrlog(kUnit, __LINE__,
                       "LOG_MODULE_INIT log_file_name(%s) is longer than %zu characters, module refused", name.c_str(),
                       capacity);
    name.clear();
  }
  copyField(s.file_name, name);
}

// A key whose value names a level or a mode.
struct NamedKey {
  const char* key;
  int (*byName)(const char*);
  int fallback;
  const char* notSet;   // the report when the key is missing or empty
  // Must hold exactly one %s, because readNamed passes it as the format with the value as its only
  // argument.
  const char* invalid;  // the report when the value names nothing known: a format of the value
};

// Fallback 9 is Log_Level_Disable.
constexpr NamedKey kLevelKey{
    .key = "level",
    .byName = &LogConfigReader::levelByName,
    .fallback = 9,
    .notSet = "LOG_MODULE_INIT log level not set, use default level Log_Level_Disable",
    .invalid = "LOG_MODULE_INIT log level(%s) is invalid, use default level Log_Level_Disable",
};

constexpr NamedKey kModeKey{
    .key = "mode",
    .byName = &LogConfigReader::modeByName,
    .fallback = 1,
    .notSet = "LOG_MODULE_INIT log_mode not set, use default mode Log_Mode_Simple",
    .invalid = "LOG_MODULE_INIT log mode(%s) is invalid, use default mode Log_Mode_Simple",
};

int readNamed(const NamedKey& k, const char* ini, const char* section, ErrorLog& errors) {
  char buffer[64];
  IniReader::readProfileString(section, k.key, "", buffer, sizeof buffer, ini);
  if (!*buffer) {
    errors.writeErrlog(kUnit, __LINE__, "%s", k.notSet);
    return k.fallback;
  }
  // Relies on 0 meaning unknown; a known name returns at once without a report.
  if (int value = k.byName(buffer)) return value;
  errors.writeErrlog(kUnit, __LINE__, k.invalid, buffer);
  return k.fallback;
}

void readNumbers(LogModuleConfig& s, const char* ini, const char* section, ErrorLog& errors) {
  s.max_file_size = static_cast<std::uint32_t>(IniReader::readProfileInt(section, "max_file_size", 0, ini));
  if (s.max_file_size == 0) {
    // 20 * 1024 * 1024 bytes. Since readProfileInt turns negative numbers into 0, they end up here
    // as well.
    s.max_file_size = 20971520;
    errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT max_file_size is 0 or not set, use default size(20M)");
  }
  // Simple mode leaves max_backup_index as the caller set it.
  if (s.mode != 1) {
    s.max_backup_index = static_cast<std::uint32_t>(IniReader::readProfileInt(section, "max_backup_index", 0, ini));
    if (s.max_backup_index == 0) {
      s.max_backup_index = 20;
      errors.writeErrlog(kUnit, __LINE__,
                         "LOG_MODULE_INIT max_backup_index is 0 or not set, use default backup index 20");
    }
  }
  // 0 is kept as it is and not reported, unlike the two sizes above.
  s.flush_size = static_cast<std::uint32_t>(IniReader::readProfileInt(section, "flush_size", 0, ini));
}

// A key of format letters.
struct LettersKey {
  const char* key;
  // readLetters compares the field with this text to detect a missing key, so a value spelled the
  // same way is replaced too.
  const char* unset;     // what a missing key reads as; this value is replaced by the fallback
  const char* fallback;
  const char* message;   // the report when the fallback is taken
};

// With "null" as the marker, "format=" with nothing after it stays empty and only a missing key
// gets the fallback. The two keys below use an empty marker, so for them an empty value is
// replaced as well.
constexpr LettersKey kFormatKey{
    .key = "format",
    .unset = "null",
    .fallback = "%D%T%E%N",
    .message = "LOG_MODULE_INIT log format not set, use default format %D%T%E%N",
};

constexpr LettersKey kSysConfFormatKey{
    .key = "SysConfFormat",
    .unset = "",
    .fallback = "%N",
    .message = "LOG_MODULE_INIT sysconf_format not set, use default format %N",
};

constexpr LettersKey kPidAndTidKey{
    .key = "PidAndTid",
    .unset = "",
    .fallback = "%N",
    .message = "LOG_MODULE_INIT PidandTid not set, use default format %N",
};

template <std::size_t N>
void readLetters(char (&field)[N], const LettersKey& k, const char* ini, const char* section, ErrorLog& errors) {
  // A value longer than the field is cut to N - 1 characters without a report.
  IniReader::readProfileString(section, k.key, k.unset, field, N, ini);
  if (std::strcmp(field, k.unset) == 0) {
    std::snprintf(field, N, "%s", k.fallback);
    // The message contains letters such as %D, which would be taken as conversions if it were
    // passed as the format itself.
    errors.writeErrlog(kUnit, __LINE__, "%s", k.message);
  }
}

}  // namespace

int LogConfigReader::levelByName(const char* name) { return lookup(kLevels, name); }

int LogConfigReader::modeByName(const char* name) { return lookup(kModes, name); }

// Does not touch s.size, nor time_span outside date mode, so the caller must have initialised the
// record.
void LogConfigReader::readLogConfig(LogModuleConfig& s, const char* ini, const char* section, ErrorLog& errors) {
  readFileName(s, ini, section, errors);
  s.level = readNamed(kLevelKey, ini, section, errors);
  s.mode = readNamed(kModeKey, ini, section, errors);
  readNumbers(s, ini, section, errors);

  readLetters(s.format, kFormatKey, ini, section, errors);
  if (s.mode == 3) s.time_span = IniReader::readProfileInt(section, "time_span", 0, ini);
  readLetters(s.SysConfFormat, kSysConfFormatKey, ini, section, errors);

  char name[1024];
  IniReader::readProfileString(section, "module_name", "", name, sizeof name, ini);
  // The field holds 63 characters. A longer name is dropped whole rather than cut, and gets the
  // same report as a missing one.
  if (!*name || std::strlen(name) >= sizeof(s.module_name)) {
    name[0] = '\0';
    errors.writeErrlog(kUnit, __LINE__, "LOG_MODULE_INIT module_name not set, use default module_name ''");
  }
  copyField(s.module_name, name);

  readLetters(s.PidAndTid, kPidAndTidKey, ini, section, errors);
  // Only the number 1 switches this on; 2 or a word such as "yes" gives 0.
  s.encrypt = IniReader::readProfileInt(section, "encrypt", 0, ini) == 1 ? 1 : 0;
}
