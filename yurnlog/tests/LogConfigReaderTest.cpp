// Settings read from INI files: defaults, their reports, and the rules of each key.
#include <gtest/gtest.h>

#include <string>

#include "ErrorLog.h"
#include "LogConfigReader.h"
#include "TestSupport.h"

namespace {

// Small INI sections are written to a temporary folder, read by LogConfigReader into a record, and
// compared field by field with the expected settings, while the reader's complaints are looked up
// in the text of an error log. The fixture ties these together: read() rewrites the same INI file
// and returns a fresh record, and reports() returns what the ErrorLog has gathered so far. The
// rules of single keys form a table of rows, and fieldOf turns the field a row names into text, so
// numbers and strings share one expected column. The name lookups are static and need no fixture.
class LogConfigReaderTest : public ::testing::Test {
 protected:
  // No time of day is given, so the fake clock shows its default of noon, the time expected at the
  // head of the first report.
  LogConfigReaderTest() { clock.set(2024, 5, 6); }
  LogModuleConfig read(const std::string& body) {
    std::string ini = dir / "c.ini";
    // The section header is added here, so an empty body means a section that exists but has no
    // keys, not a missing file.
    writeFile(ini, "[log]\n" + body);
    // Zeroed first, so a field that the reader leaves alone shows as 0 or as an empty text.
    LogModuleConfig s{};
    LogConfigReader::readLogConfig(s, ini.c_str(), "log", errors);
    return s;
  }
  // A file that is not there reads as an empty text, so "" means no report whether or not the log
  // was ever created.
  std::string reports() const { return readFile(errors.path()); }

  // The order of these members matters: the error log is built from the clock and the folder's
  // path, so both must be declared before it, and the folder is removed last.
  TempDir dir;
  FakeClock clock;
  ErrorLog errors{clock, dir.path()};
};

TEST_F(LogConfigReaderTest, EmptySectionTakesEveryDefaultAndReportsIt) {
  LogModuleConfig s = read("");
  EXPECT_STREQ(s.file_name, "default.log");
  // 9 is Log_Level_Disable, so a module whose section names no level stays silent.
  EXPECT_EQ(s.level, 9);
  EXPECT_EQ(s.mode, 1);
  // 20 MB as bytes: 20 * 1024 * 1024 = 20971520.
  EXPECT_EQ(s.max_file_size, 20971520u);
  EXPECT_EQ(s.max_backup_index, 0u);  // not read in mode 1
  EXPECT_EQ(s.flush_size, 0u);
  EXPECT_STREQ(s.format, "%D%T%E%N");
  EXPECT_EQ(s.time_span, 0);
  EXPECT_STREQ(s.SysConfFormat, "%N");
  EXPECT_STREQ(s.module_name, "");
  EXPECT_STREQ(s.PidAndTid, "%N");
  EXPECT_EQ(s.encrypt, 0);
  const char* messages[] = {
      "LOG_MODULE_INIT log_file_name not set, use default name default.log",
      "LOG_MODULE_INIT log level not set, use default level Log_Level_Disable",
      "LOG_MODULE_INIT log_mode not set, use default mode Log_Mode_Simple",
      "LOG_MODULE_INIT max_file_size is 0 or not set, use default size(20M)",
      "LOG_MODULE_INIT log format not set, use default format %D%T%E%N",
      "LOG_MODULE_INIT sysconf_format not set, use default format %N",
      "LOG_MODULE_INIT module_name not set, use default module_name ''",
      "LOG_MODULE_INIT PidandTid not set, use default format %N",
  };
  std::string log = reports();
  // Each message is searched for anywhere in the log, so the order of the reports is not tested.
  for (const char* m : messages) EXPECT_NE(log.find(m), std::string::npos) << m;
  // Date, time with milliseconds, then two blanks before the reporter.
  EXPECT_EQ(log.substr(0, 33), "2024-05-06 12:00:00.000  Errlog:L");
}

TEST_F(LogConfigReaderTest, CompleteSectionIsTakenAsWritten) {
  // The dated mode is chosen because time_span is read in no other mode, so one section can cover
  // all the fields.
  LogModuleConfig s = read(
      "file_name = /var/x/app.log\nlevel = log_level_info\nmode = LOG_MODE_DATE\nmax_file_size = 1000\n"
      "max_backup_index = 5\nflush_size = 64\nformat = %T%E\ntime_span = 7\nSysConfFormat = %O\n"
      "module_name = printer\nPidAndTid = %P\nencrypt = 1\n");
  EXPECT_STREQ(s.file_name, "/var/x/app.log");
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.mode, 3);
  EXPECT_EQ(s.max_file_size, 1000u);
  EXPECT_EQ(s.max_backup_index, 5u);
  EXPECT_EQ(s.flush_size, 64u);
  EXPECT_STREQ(s.format, "%T%E");
  EXPECT_EQ(s.time_span, 7);
  EXPECT_STREQ(s.SysConfFormat, "%O");
  EXPECT_STREQ(s.module_name, "printer");
  EXPECT_STREQ(s.PidAndTid, "%P");
  EXPECT_EQ(s.encrypt, 1);
  EXPECT_EQ(reports(), "");
}

struct KeyCase {
  const char* body;
  const char* field;  // which field to check
  std::string expected;
  const char* report;  // expected report, or nullptr for none about this key
};

// An unknown field name gives "?", which no row expects, so a misspelt name fails its row instead
// of passing unnoticed.
std::string fieldOf(const LogModuleConfig& s, const std::string& field) {
  if (field == "file_name") return s.file_name;
  if (field == "level") return std::to_string(s.level);
  if (field == "mode") return std::to_string(s.mode);
  if (field == "backup") return std::to_string(s.max_backup_index);
  if (field == "time_span") return std::to_string(s.time_span);
  if (field == "format") return s.format;
  if (field == "module_name") return s.module_name;
  if (field == "encrypt") return std::to_string(s.encrypt);
  return "?";
}

// With the terminator, 259 characters fill the 260 bytes of the record's file name exactly, and
// 260 characters are one too many.
const std::string k259(259, 'n');
const std::string k260(260, 'n');
// 250 + 1 = 251 characters fit by themselves, but the 11 of "default.log" are appended to a
// folder, and 262 do not fit.
const std::string kLongFolder = std::string(250, 'f') + "/";

const KeyCase kKeys[] = {
    {"file_name=logs\\\n", "file_name", "logs\\default.log", "use default name default.log"},
    {"file_name=logs/\n", "file_name", "logs/default.log", "use default name default.log"},
    {"file_name=C:\n", "file_name", "C:/default.log", "use default name default.log"},
    {"file_name=a.log\n", "file_name", "a.log", nullptr},
    {"level=Log_Level_Fatal\n", "level", "8", nullptr},
    {"level=LOG_LEVEL_trace\n", "level", "1", nullptr},
    {"level=loud\n", "level", "9", "log level(loud) is invalid, use default level Log_Level_Disable"},
    {"mode=log_mode_rollback\n", "mode", "2", nullptr},
    {"mode=ring\n", "mode", "1", "log mode(ring) is invalid, use default mode Log_Mode_Simple"},
    {"mode=Log_Mode_Rollback\n", "backup", "20", "max_backup_index is 0 or not set, use default backup index 20"},
    {"mode=Log_Mode_Rollback\nmax_backup_index=-3\n", "backup", "20", "use default backup index 20"},
    {"time_span=7\n", "time_span", "0", nullptr},  // read only in the dated mode
    {"mode=Log_Mode_Date\ntime_span=-7\n", "time_span", "0", nullptr},
    {"format=\n", "format", "", nullptr},
    {"format=null\n", "format", "%D%T%E%N", "use default format %D%T%E%N"},
    {"module_name=12345678901234567890123456789012345678901234567890123456789012345\n", "module_name", "",
     "use default module_name ''"},
    {"encrypt=2\n", "encrypt", "0", nullptr},
};

TEST_F(LogConfigReaderTest, KeyRules) {
  for (const KeyCase& c : kKeys) {
    // Reports of the row before must go, or they could satisfy the search of this one. Removing a
    // file that does not exist is no error, so the first round needs no special case.
    std::filesystem::remove(errors.path());
    LogModuleConfig s = read(c.body);
    EXPECT_EQ(fieldOf(s, c.field), c.expected) << c.body;
    // The other keys of the section are unset and report their own defaults, so a row without a
    // report cannot expect an empty log and the search is skipped.
    if (c.report) {
      EXPECT_NE(reports().find(c.report), std::string::npos) << c.body;
    }
  }
}

// Names that do not fit the record's 260 bytes are never copied past it.
TEST_F(LogConfigReaderTest, LongFileNamesAreBoundedOrRefused) {
  // The record is a temporary, so its array has to be used within this expression; a pointer kept
  // for later would dangle.
  EXPECT_EQ(std::string(read("file_name=" + k259 + "\n").file_name), k259);
  EXPECT_STREQ(read("file_name=" + k260 + "\n").file_name, "default.log");

  std::filesystem::remove(errors.path());
  LogModuleConfig s = read("file_name=" + kLongFolder + "\n");
  // The empty name marks the refusal in the record; LOG_MODULE_INIT returns 9 for such a folder.
  EXPECT_STREQ(s.file_name, "");
  EXPECT_NE(reports().find("is longer than 259 characters, module refused"), std::string::npos);
}

TEST(LogConfigReaderNames, LevelAndModeNamesIgnoreCase) {
  EXPECT_EQ(LogConfigReader::levelByName("log_level_disable"), 9);
  EXPECT_EQ(LogConfigReader::levelByName("Log_Level_Warn"), 5);
  // The whole name is needed, prefix included. The answer for an unknown name, 0, lies outside the
  // levels and modes that the opener accepts.
  EXPECT_EQ(LogConfigReader::levelByName("Warn"), 0);
  EXPECT_EQ(LogConfigReader::modeByName("log_mode_simple"), 1);
  EXPECT_EQ(LogConfigReader::modeByName("Log_Mode_Dated"), 0);
}

}  // namespace
