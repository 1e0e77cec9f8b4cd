// The three file modes with small size limits: which file a module opens, when it switches, the
// names of numbered and dated files, and the clean-up of old dated files at a set date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatedFileCleaner.h"
#include "ModuleFixture.h"

namespace {

// With the format "%N" and no module name a line is "  " + text: 3 counted bytes of head.
class FileModes : public ModuleFixture {};

// Real modules are opened on files in a temporary folder and given lines a few bytes long against
// limits of about that size, and the files are read back to see where each line went. config()
// sets the mode (1 simple, 2 rollback, 3 dated), the size limit and the number of files; open()
// expects success, while openResult() hands back the code of an open that may fail. Dates and ages
// come from the fake clock, which is moved between two calls to bring about a new day. Files that
// a module should find are written before it is opened, because opening chooses the file and runs
// the clean-up.
TEST_F(FileModes, SimpleModeEmptiesTheFileOnceTheLimitIsReached) {
  auto m = open(config(1, 8));
  ASSERT_EQ(m->writeLevelMsg(3, "abcde"), 0);  // counted 3 + 5 = 8: the limit exactly
  EXPECT_EQ(readFile(dir / "app.log"), "  abcde");
  // A count equal to the limit is enough in simple mode, whereas rollback waits until the count is
  // above it. The file is emptied at the next write, not right after the line that filled it.
  ASSERT_EQ(m->writeLevelMsg(3, "xyz"), 0);
  EXPECT_EQ(readFile(dir / "app.log"), "  xyz");
}

TEST_F(FileModes, SimpleModeAppendsToAnExistingFileWithASeparator) {
  writeFile(dir / "app.log", "old");
  auto m = open(config(1, 100));
  ASSERT_EQ(m->writeLevelMsg(3, "new"), 0);
  // The separator goes in front of a line, and only when the file already holds something, so the
  // last line has no newline after it.
  EXPECT_EQ(readFile(dir / "app.log"), "old\n  new");
}

TEST_F(FileModes, ClearFlagEmptiesTheFileAtOpen) {
  writeFile(dir / "app.log", "old");
  LogModuleConfig s = config(1, 100);
  // The letter C acts when the file is opened and adds no text to the lines.
  std::strcpy(s.format, "%N%C");
  auto m = open(s);
  ASSERT_EQ(m->writeLevelMsg(3, "new"), 0);
  EXPECT_EQ(readFile(dir / "app.log"), "  new");
}

TEST_F(FileModes, RollbackSwitchesInIndexOrderAndWraps) {
  // With three files the index runs 0, 1, 2, 0, 1. Lines four and five therefore empty app000 and
  // app001 and replace lines one and two, while line three survives in app002.
  auto m = open(config(2, 10, 3));
  // Each line counts 11 bytes, above the limit of 10: every next line switches.
  for (const char* text : {"line-001", "line-002", "line-003", "line-004", "line-005"}) {
    ASSERT_EQ(m->writeLevelMsg(3, text), 0);
  }
  EXPECT_EQ(readFile(dir / "app000.log"), "  line-004");
  EXPECT_EQ(readFile(dir / "app001.log"), "  line-005");
  EXPECT_EQ(readFile(dir / "app002.log"), "  line-003");
  EXPECT_EQ(listNames(dir.path()), (std::vector<std::string>{"app000.log", "app001.log", "app002.log"}));
}

TEST_F(FileModes, RollbackSwitchesOnlyAboveTheLimit) {
  auto m = open(config(2, 8, 3));
  ASSERT_EQ(m->writeLevelMsg(3, "abcde"), 0);  // counted 8: at the limit, not above
  ASSERT_EQ(m->writeLevelMsg(3, "f"), 0);
  EXPECT_EQ(readFile(dir / "app000.log"), "  abcde\n  f");
  // The line "f" went into the same file and took the count to 8 + 3 + 1 = 12, above the limit of
  // 8, so this line switches.
  ASSERT_EQ(m->writeLevelMsg(3, "g"), 0);
  EXPECT_EQ(readFile(dir / "app001.log"), "  g");
}

TEST_F(FileModes, RollbackOpensTheFirstFileThatIsNotFull) {
  // 20 bytes against a limit of 20 already count as full when a module looks for its file at open,
  // although during writing a switch needs more than the limit.
  writeFile(dir / "app000.log", std::string(20, 'a'));
  writeFile(dir / "app001.log", "half");
  auto m = open(config(2, 20, 3));
  EXPECT_EQ(m->files()->index(), 1u);
  // Bytes found in the file count towards the limit, so the 4 of "half" are not granted again
  // after a restart.
  EXPECT_EQ(m->files()->written, 4u);
  ASSERT_EQ(m->writeLevelMsg(3, "x"), 0);
  EXPECT_EQ(readFile(dir / "app001.log"), "half\n  x");
  EXPECT_EQ(readFile(dir / "app000.log"), std::string(20, 'a'));
}

TEST_F(FileModes, RollbackWithAllFilesFullEmptiesTheFirst) {
  for (const char* name : {"app000.log", "app001.log", "app002.log"}) writeFile(dir / name, std::string(20, 'a'));
  auto m = open(config(2, 20, 3));
  // When the search finds no file with room it falls back to index 0. The other full files keep
  // their content until their turn comes.
  EXPECT_EQ(m->files()->index(), 0u);
  ASSERT_EQ(m->writeLevelMsg(3, "x"), 0);
  EXPECT_EQ(readFile(dir / "app000.log"), "  x");
  EXPECT_EQ(readFile(dir / "app001.log"), std::string(20, 'a'));
}

TEST_F(FileModes, NameWithoutExtensionGivesFilesWithoutExtension) {
  auto m = open(config(2, 10, 2, "app"));
  ASSERT_EQ(m->writeLevelMsg(3, "x"), 0);
  // Without an extension the number simply ends the name.
  EXPECT_TRUE(fileExists(dir / "app000"));
}

TEST_F(FileModes, DatedNamesTakeTheDateOfTheSwitchAndKeepCountingTheIndex) {
  auto m = open(config(3, 10, 5));
  ASSERT_EQ(m->writeLevelMsg(3, "day-one-"), 0);
  EXPECT_EQ(readFile(dir / "app_20240506_000.log"), "  day-one-");
  clock.set(2024, 5, 7);
  // The first line counted 3 + 8 = 11, above 10, so this one switches. The index goes on from 000
  // to 001 and does not start again at 000 for the new date.
  ASSERT_EQ(m->writeLevelMsg(3, "day-two-"), 0);  // the size switch picks up the new date
  EXPECT_EQ(readFile(dir / "app_20240507_001.log"), "  day-two-");
}

TEST_F(FileModes, ANewDayAloneStartsNoNewFile) {
  auto m = open(config(3, 1000, 5));
  ASSERT_EQ(m->writeLevelMsg(3, "a"), 0);
  clock.set(2024, 5, 9);
  // Only 4 of 1000 bytes are counted so far, so no switch is due, and the name keeps the date it
  // was given at open.
  ASSERT_EQ(m->writeLevelMsg(3, "b"), 0);
  EXPECT_EQ(readFile(dir / "app_20240506_000.log"), "  a\n  b");
}

TEST_F(FileModes, DatedModeFailsWhenTheClockCannotBeRead) {
  clock.broken = true;
  EXPECT_EQ(openResult(config(3, 100, 5)), 12);
  clock.broken = false;
  // The clock has to work for this open, since the file name needs a date.
  auto m = open(config(3, 100, 5));
  clock.broken = true;
  // The write fails although the file has room and "%N" prints no time, so in dated mode each
  // write depends on the clock.
  EXPECT_EQ(m->writeLevelMsg(3, "x"), 12);
}

TEST_F(FileModes, CleanUpAtOpenDeletesDatedFilesOfThisModuleFromTheAgeOn) {
  // Age is counted in whole days from midnight of the date in the name. At noon on 6 May a file of
  // 29 April is 7.5 days old, age 7, and goes with a time_span of 7; one of 30 April is 6.5 days
  // old and stays.
  clock.set(2024, 5, 6, 12);
  const std::vector<std::string> deleted = {"app_20240420_000.log", "app_20240429_007.log"};
  const std::vector<std::string> kept = {
      "app_20240430_000.log",   // 6.5 days: age 6
      "app_2024x420_000.log",   // date with a non-digit
      "app_20240420_000.txt",   // other extension
      "app_20240420_0000.log",  // name one character too long
      "other_20240420_000.log", // other base name
      "app.log",
  };
  for (const auto& name : deleted) writeFile(dir / name, "old");
  for (const auto& name : kept) writeFile(dir / name, "old");
  LogModuleConfig s = config(3, 100, 5);
  // Set by hand because config() leaves time_span at 0, which switches the clean-up off.
  s.time_span = 7;
  auto m = open(s);
  for (const auto& name : deleted) EXPECT_FALSE(fileExists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fileExists(dir / name)) << name;
  EXPECT_TRUE(fileExists(dir / "app_20240506_000.log"));
}

TEST_F(FileModes, CleanUpAtASwitchDeletesTheFilesThatAgedMeanwhile) {
  LogModuleConfig s = config(3, 10, 5);
  s.time_span = 3;
  auto m = open(s);
  ASSERT_EQ(m->writeLevelMsg(3, "first---"), 0);
  // One second past midnight is enough: the file of 6 May has reached age 3, equal to time_span.
  // The first line counted 11 against 10, so the next write switches, and the clean-up that comes
  // with the switch deletes the file just left.
  clock.set(2024, 5, 9, 0, 0, 1);  // three days after the first file's date
  ASSERT_EQ(m->writeLevelMsg(3, "second--"), 0);
  EXPECT_EQ(listNames(dir.path()), (std::vector<std::string>{"app_20240509_001.log"}));
}

TEST_F(FileModes, NoCleanUpWhenTimeSpanIsZero) {
  writeFile(dir / "app_20200101_000.log", "old");
  auto m = open(config(3, 100, 5));
  EXPECT_TRUE(fileExists(dir / "app_20200101_000.log"));
}

// dateOf gives the date as one number, and -1 for a name that does not fit the base name and the
// extension. An empty extension must match too: with "" the ".log" at the end is too much.
TEST(DatedFileCleaner, DateOfNames) {
  EXPECT_EQ(DatedFileCleaner::dateOf("app_20240506_003.log", "app", ".log"), 20240506);
  EXPECT_EQ(DatedFileCleaner::dateOf("app_20240506_003", "app", ""), 20240506);
  EXPECT_EQ(DatedFileCleaner::dateOf("app_20240506_003.log", "app", ""), -1);
  EXPECT_EQ(DatedFileCleaner::dateOf("ap_20240506_003.log", "app", ".log"), -1);
}

TEST_F(FileModes, RelativeNamesLieUnderTheLibraryFolder) {
  LogModuleConfig s = config(1, 100);
  // The fixture's library folder is "lib/" under the temporary one and does not exist yet. The
  // backslash is taken as a folder separator, and the missing folders are created on the way.
  std::strcpy(s.file_name, "logs\\sub/app.log");
  auto m = open(s);
  ASSERT_EQ(m->writeLevelMsg(3, "x"), 0);
  EXPECT_EQ(readFile(dir / "lib/logs/sub/app.log"), "  x");
}

TEST_F(FileModes, DisabledModuleCreatesNeitherFolderNorFile) {
  LogModuleConfig s = config(1, 100, 3, "sub/app.log");
  s.level = 9;
  auto m = open(s);
  // Even the highest level that can be written, 8, lies below 9. The call still returns 0, so a
  // disabled module looks like a working one to its caller.
  EXPECT_EQ(m->writeLevelMsg(8, "x"), 0);
  EXPECT_EQ(m->flush(), 0);
  EXPECT_FALSE(fileExists(dir / "sub"));
}

TEST_F(FileModes, FolderThatCannotBeCreatedFails) {
  // A plain file stands where the path needs a folder, so creating "plain/c/" must fail. The
  // report names the folder with its closing slash.
  writeFile(dir / "plain", "a file where a folder is wanted");
  LogModuleConfig s = config(1, 100, 3, "plain/c/app.log");
  EXPECT_EQ(openResult(s), 4);
  EXPECT_NE(errorLog().find("LOG_MODULE_INIT_Ex create path(" + dir.path() + "plain/c/) failed."),
            std::string::npos);
}

// Each row starts from a record that opens and spoils it. Result 1 means that the settings were
// refused, 9 that the complete path is too long. The name without terminator fills the whole
// array, so the opener has to look for the end before using it as text.
TEST_F(FileModes, OpenerChecksTable) {
  struct Row {
    const char* what;
    void (*change)(LogModuleConfig&);
    int result;
  } rows[] = {
      {"size 0", [](LogModuleConfig& s) { s.max_file_size = 0; }, 1},
      {"level 0", [](LogModuleConfig& s) { s.level = 0; }, 1},
      {"level 10", [](LogModuleConfig& s) { s.level = 10; }, 1},
      {"mode 4", [](LogModuleConfig& s) { s.mode = 4; }, 1},
      {"empty name", [](LogModuleConfig& s) { s.file_name[0] = '\0'; }, 1},
      {"extension only", [](LogModuleConfig& s) { std::strcpy(s.file_name, "/tmp/.log"); }, 1},
      {"name without terminator", [](LogModuleConfig& s) { std::memset(s.file_name, 'a', sizeof s.file_name); }, 1},
      {"rollback with no files", [](LogModuleConfig& s) { s.mode = 2; s.max_backup_index = 0; }, 1},
      {"dated with no files", [](LogModuleConfig& s) { s.mode = 3; s.max_backup_index = 0; }, 1},
      {"negative age", [](LogModuleConfig& s) { s.mode = 3; s.time_span = -1; }, 1},
      {"simple mode ignores the count", [](LogModuleConfig& s) { s.max_backup_index = 0; }, 0},
      // Relative: the library folder comes first and the whole passes 260 characters.
      {"folder over 260", [](LogModuleConfig& s) {
         // 239 + 8 = 247 characters fit the record. With a library folder such as
         // "/tmp/yurnlog-XXXXXX/lib/" of 24 characters, the folder part alone is 24 + 239 + 1 =
         // 264.
         std::snprintf(s.file_name, sizeof s.file_name, "%s/app.log", std::string(239, 'x').c_str());
       }, 9},
  };
  for (const Row& r : rows) {
    LogModuleConfig s = config(1, 100);
    r.change(s);
    EXPECT_EQ(openResult(s), r.result) << r.what;
  }
  std::unique_ptr<LogModuleContext> none;
  EXPECT_EQ(LogModuleContext::openLogModule(nullptr, env, none), 1);
}

}  // namespace
