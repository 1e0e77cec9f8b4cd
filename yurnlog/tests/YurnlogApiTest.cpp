// The exports of the shared library as a program uses them: modules from INI files and records,
// levels, handles, flushing, scramble mode and FileConvert, argument refusals.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestSupport.h"
#include "Yurnlog.h"

namespace {

// The exported functions are driven as a program would drive them: a module is opened from an INI
// section or a filled record, written to through its handle, and judged by return codes and by the
// file it leaves. The Api fixture supplies a temporary folder, one handle and the helpers that
// build both kinds of settings. No clock or error log can be passed in here, so the library's own
// error log is located beside the shared object, through the address of one of its functions. The
// tests share that log, so they search it for a message and do not compare it whole.
std::string errorLogPath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&LOG_MODULE_INIT), &info);
  std::string path = info.dli_fname;
  // The slash is kept. Without one, npos + 1 wraps to 0 and the name is relative to the current
  // folder.
  return path.substr(0, path.rfind('/') + 1) + "LogModuleErrMsg.log";
}

bool errorLogHas(const std::string& text) { return readFile(errorLogPath()).find(text) != std::string::npos; }

class Api : public ::testing::Test {
 protected:
  // The parameter h hides the fixture's handle of the same name, so a test has to pass &h itself.
  int initFromIni(const std::string& body, LOG_HANDLE* h, const char* section = "log") {
    ini = dir / "log.ini";
    writeFile(ini, std::string("[") + section + "]\n" + body);
    return LOG_MODULE_INIT(ini.c_str(), section, h);
  }
  LogModuleConfig record(int mode = 1, const char* name = "app.log") {
    // The limit of 1 MB keeps simple mode from emptying the file during a test, and level Trace
    // lets every line through.
    return moduleRecord(dir / name, mode, 1 << 20, 3, "%E%N");
  }
  // Runs after a failed ASSERT as well. A handle of 0 is accepted, so tests may destroy their
  // module themselves or never open one.
  void TearDown() override { LOG_MODULE_DESTORY(&h); }

  TempDir dir;
  std::string ini;
  LOG_HANDLE h = 0;
};

// These records cross the library's boundary by address: a program built with other sizes would
// have its fields read from the wrong places.
TEST_F(Api, RecordsAreLaidOutAsTheInterfaceSays) {
  EXPECT_EQ(sizeof(LogModuleConfig), 548u);
  EXPECT_EQ(sizeof(LogModuleConfigEx), 348u);
  EXPECT_EQ(sizeof(LOG_HANDLE), 8u);
}

TEST_F(Api, IniModuleWritesTheLevelsAtOrAboveItsOwn) {
  ASSERT_EQ(initFromIni("file_name=" + dir.path() + "logs/app.log\nlevel=log_level_info\nformat=%E%N\n"
                        "module_name=demo\n", &h), 0);
  EXPECT_EQ(LOG_LEVEL(h), 3);
  using Writer = int (*)(LOG_HANDLE, const char*, ...);
  // Listed in the order of the levels 1 to 8, so level 3 lets the last six through.
  const Writer writers[] = {LOG_TRACE, LOG_DEBUG, LOG_INFO, LOG_NOTICE, LOG_WARN, LOG_ERROR, LOG_CRIT, LOG_FATAL};
  // A line below the module's level also returns 0, so the result does not tell whether anything
  // was written.
  for (Writer w : writers) EXPECT_EQ(w(h, "n=%d", 7), 0);
  EXPECT_EQ(readFile(dir / "logs/app.log"),
            "[INFO]  demo  n=7\n[NOTICE]  demo  n=7\n[WARN]  demo  n=7\n[ERROR]  demo  n=7\n"
            "[CRIT]  demo  n=7\n[FATAL]  demo  n=7");
}

TEST_F(Api, MissingIniOpensADisabledModuleWithoutFiles) {
  std::string missing = dir / "none.ini";
  // A missing file reads like an empty section: the defaults apply, and the default level is 9.
  // Success here therefore does not mean that lines will be written.
  ASSERT_EQ(LOG_MODULE_INIT(missing.c_str(), "log", &h), 0);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(LOG_LEVEL(h), 9);
  EXPECT_EQ(LOG_FATAL(h, "x"), 0);
  EXPECT_EQ(LOG_MSG_FLUSH(h), 0);
  EXPECT_TRUE(errorLogHas("LOG_MODULE_INIT log level not set, use default level Log_Level_Disable"));
}

TEST_F(Api, KeyAfterALineWithoutEqualsIsNotFound) {
  ASSERT_EQ(initFromIni("file_name=" + dir.path() + "app.log\nbroken line\nlevel=Log_Level_Info\n", &h), 0);
  // The level after the malformed line is lost, so the default, 9, takes its place.
  EXPECT_EQ(LOG_LEVEL(h), 9);
}

TEST_F(Api, InitRefusals) {
  EXPECT_EQ(LOG_MODULE_INIT("x.ini", "log", nullptr), 1);
  EXPECT_TRUE(errorLogHas("LOG_MODULE_INIT Invalid param:a_log_handle is null"));
  // A name with an empty name part: the opener's refusal comes back as 9.
  EXPECT_EQ(initFromIni("file_name=" + dir.path() + ".log\nlevel=Log_Level_Info\n", &h), 9);
  // After a refusal the handle is 0, which LOG_INFO refuses and LOG_LEVEL answers with 9.
  EXPECT_EQ(h, 0u);
  // A folder name that fills the record once "default.log" is appended.
  EXPECT_EQ(initFromIni("file_name=" + dir.path() + std::string(230, 'f') + "/\n", &h), 9);
  // With a temporary folder such as "/tmp/yurnlog-XXXXXX/" of 20 characters the name would have 20
  // + 231 + 11 = 262, above the 259 that fit.
  EXPECT_TRUE(errorLogHas("module refused"));
  // INI path and section are held in 263 characters.
  std::string longPath = dir.path() + std::string(300, 'p') + ".ini";
  // This file does not exist either, yet the result is 1 and not the 0 of a missing INI file, so
  // the length is checked first.
  EXPECT_EQ(LOG_MODULE_INIT(longPath.c_str(), "log", &h), 1);
  EXPECT_EQ(LOG_MODULE_INIT("x.ini", std::string(264, 's').c_str(), &h), 1);
  EXPECT_TRUE(errorLogHas("LOG_MODULE_INIT Invalid param:section is longer than 263 characters"));
  EXPECT_EQ(h, 0u);
}

TEST_F(Api, ExtendedInitRefusesAZeroFileCount) {
  LogModuleConfig s = record(2);
  LogModuleConfigEx ex{
      .file_name = {},
      .mode = 2,
      .level = 1,
      .max_file_size = 100,
      .max_backup_index = 0,
      .flush_size = 0,
      .time_span = 0,
      .format = "%N",
  };
  std::memcpy(ex.file_name, s.file_name, sizeof ex.file_name);
  // A count of 0 is refused in a record, while the INI reader replaces it by 20.
  EXPECT_EQ(LOG_MODULE_INIT_Ex(&ex, &h), 1);
  EXPECT_EQ(h, 0u);
  s.max_backup_index = 0;
  EXPECT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 1);
  // Only the count changes, which shows that it alone caused the refusal.
  ex.max_backup_index = 2;
  ASSERT_EQ(LOG_MODULE_INIT_Ex(&ex, &h), 0);
  EXPECT_EQ(LOG_INFO(h, "x"), 0);
  EXPECT_EQ(readFile(dir / "app000.log"), "  x");
}

TEST_F(Api, HandlesAfterDestroyAndMadeUpHandlesAreRefused) {
  LogModuleConfig s = record();
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  // Destroying clears just the variable it is given, so this copy keeps the old value and becomes
  // a stale handle.
  LOG_HANDLE copy = h;
  LOG_MODULE_DESTORY(&h);
  EXPECT_EQ(h, 0u);
  // A handle of 0, a stale copy and a null pointer must all pass without effect.
  LOG_MODULE_DESTORY(&h);
  LOG_MODULE_DESTORY(&copy);
  LOG_MODULE_DESTORY(nullptr);
  EXPECT_EQ(LOG_LEVEL(copy), 9);
  EXPECT_EQ(LOG_INFO(copy, "x"), 1);
  EXPECT_EQ(LOG_MSG_FLUSH(copy), 1);
  SourceInfo(copy, "a.c", 1);
  int local = 0;
  // This points to readable memory but was never handed out, so being a valid address is not
  // enough to be accepted.
  LOG_HANDLE madeUp = reinterpret_cast<LOG_HANDLE>(&local);
  EXPECT_EQ(LOG_INFO(madeUp, "x"), 1);
  EXPECT_EQ(LOG_LEVEL(0), 9);
  EXPECT_EQ(LOG_INFO(0, "x"), 1);
}

TEST_F(Api, NullFormatIsRefused) {
  LogModuleConfig s = record();
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  const char* noFormat = nullptr;
  EXPECT_EQ(LOG_INFO(h, noFormat), 1);
}

TEST_F(Api, LongMessagesAreWrittenWholeUpToTheLastBuffer) {
  LogModuleConfig s = record();
  // An empty format leaves two blanks as the whole head, so the file is those blanks and the
  // message.
  std::strcpy(s.format, "");
  s.max_file_size = 4u << 20;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  for (std::size_t size : {std::size_t{1024}, std::size_t{1025}, std::size_t{600000}}) {
    // The file exists because a module has opened it. Emptying it keeps a separator from preceding
    // the text, and opening again makes the module's byte count start from the empty file.
    std::filesystem::resize_file(dir / "app.log", 0);
    LOG_MODULE_DESTORY(&h);
    ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
    std::string text(size, 'm');
    ASSERT_EQ(LOG_INFO(h, "%s", text.c_str()), 0);
    // At most 524288 bytes (512 KB) of a message are kept: 600000 is cut, while 1024 and 1025, on
    // both sides of 1 KB, come out whole.
    std::size_t expected = size < 524288 ? size : 524288;
    EXPECT_EQ(readFile(dir / "app.log"), "  " + std::string(expected, 'm')) << size;
  }
}

TEST_F(Api, SourceInfoAppearsWithTheLettersFAndL) {
  LogModuleConfig s = record();
  std::strcpy(s.format, "%F%L%N");
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  ASSERT_EQ(LOG_INFO(h, "a"), 0);
  // Both kinds of slash end a folder, so only "Main.cpp" remains. Before this call the letters F
  // and L print nothing, not even brackets.
  SourceInfo(h, "C:\\src\\printer/Main.cpp", 120);
  ASSERT_EQ(LOG_INFO(h, "b"), 0);
  // An empty name or a line number of 0 is ignored, so line "c" still shows the place given
  // before. The place stays in force until a valid one replaces it.
  SourceInfo(h, "", 5);
  SourceInfo(h, "x.c", 0);
  std::string longName(100, 'n');
  ASSERT_EQ(LOG_INFO(h, "c"), 0);
  SourceInfo(h, longName.c_str(), 3);
  ASSERT_EQ(LOG_INFO(h, "d"), 0);
  EXPECT_EQ(readFile(dir / "app.log"),
            "  a\n  [Main.cpp] [120] b\n  [Main.cpp] [120] c\n  [" + std::string(63, 'n') + "] [3] d");
}

TEST_F(Api, FlushSizeKeepsLinesBufferedUntilFlushed) {
  LogModuleConfig s = record();
  // One line is far shorter than 65536 bytes and stays in memory until the flush. The second flush
  // has nothing to write and succeeds too.
  s.flush_size = 1 << 16;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  ASSERT_EQ(LOG_INFO(h, "buffered"), 0);
  EXPECT_EQ(readFile(dir / "app.log"), "");
  EXPECT_EQ(LOG_MSG_FLUSH(h), 0);
  EXPECT_EQ(readFile(dir / "app.log"), "[INFO]    buffered");
  EXPECT_EQ(LOG_MSG_FLUSH(h), 0);
}

// A device that takes no bytes: the failed flush is reported as a failure, not as success.
TEST_F(Api, FailedFlushIsReportedAsAWriteFailure) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  LogModuleConfig s = record();
  // This device can be opened, but writing to it fails for lack of space. With flush_size 0 each
  // line is flushed at once, so LOG_INFO itself returns the failure.
  std::strcpy(s.file_name, "/dev/full");
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  EXPECT_EQ(LOG_INFO(h, "lost"), 7);
  EXPECT_TRUE(errorLogHas("LogMsg fflush("));
}

TEST_F(Api, ScrambledLogTurnsBackIntoTextThroughFileConvert) {
  LogModuleConfig s = record();
  s.encrypt = 1;
  ASSERT_EQ(LOG_MODULE_INIT_New_Ex(&s, &h), 0);
  ASSERT_EQ(LOG_INFO(h, "secret %d", 1), 0);
  ASSERT_EQ(LOG_ERROR(h, "secret %d", 2), 0);
  std::string scrambled = readFile(dir / "app.log");
  const std::string plain = "[INFO]    secret 1\n[ERROR]    secret 2";
  // Scrambling adds no bytes, so sizes can be compared directly.
  ASSERT_EQ(scrambled.size(), plain.size());
  EXPECT_EQ(scrambled.find("secret"), std::string::npos);

  EXPECT_EQ(FileConvert((dir / "app.log").c_str(), (dir / "plain.txt").c_str()), 0);
  EXPECT_EQ(readFile(dir / "plain.txt"), plain);
  // The same call works in both directions: applied to the plain text it gives back the scrambled
  // file byte for byte.
  EXPECT_EQ(FileConvert((dir / "plain.txt").c_str(), (dir / "again.log").c_str()), 0);
  EXPECT_EQ(readFile(dir / "again.log"), scrambled);
}

TEST_F(Api, FileConvertRefusals) {
  writeFile(dir / "a.txt", "abc");
  EXPECT_EQ(FileConvert(nullptr, (dir / "b").c_str()), 1);
  EXPECT_EQ(FileConvert((dir / "a.txt").c_str(), nullptr), 1);
  EXPECT_EQ(FileConvert((dir / "missing").c_str(), (dir / "b").c_str()), 5);
  // The missing input is noticed before the output is created, so a failed call leaves no empty
  // file behind.
  EXPECT_FALSE(fileExists(dir / "b"));
  EXPECT_EQ(FileConvert((dir / "a.txt").c_str(), (dir / "no/such/folder/b").c_str()), 5);
  // Converting a file onto itself would empty it before reading.
  EXPECT_EQ(FileConvert((dir / "a.txt").c_str(), (dir / "./a.txt").c_str()), 1);
  // "./a.txt" and "a.txt" differ as text but reach the same file, so comparing the names as
  // strings would not catch this case.
  EXPECT_EQ(readFile(dir / "a.txt"), "abc");
}

}  // namespace
