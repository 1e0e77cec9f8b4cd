// The system-information and process/thread lines: their texts from given facts, and when a module
// writes them.
#include <gtest/gtest.h>

#include <string>

#include "ModuleFixture.h"
#include "SystemInfoText.h"

namespace {

// Fixed facts about a system are turned into the texts of the system and process lines, first by
// calling the formatters directly, then by opening a module and reading its file. The facts built
// here are the common starting point: a test takes a copy and changes what its case is about, and
// OpeningLines hands them to the fake system information, so both halves can expect the same text.
// The second half adds the conditions under which the lines appear, namely the level and the
// letters in the two format fields.
SystemFacts sampleFacts() {
  SystemFacts f;
  f.versionRead = true;
  f.osName = "Linux";
  f.major = 6;
  f.minor = 1;
  f.build = 76;
  f.versionText = "#1 SMP";
  f.language = "en_US.UTF-8";
  f.bits = 64;
  f.cpuModel = "Test CPU";
  f.processors = 8;
  f.mhz = 2400;
  f.physicalBytes = std::uint64_t{16} << 30;
  f.virtualBytes = std::uint64_t{1} << 47;
  f.diskBytes = (std::uint64_t{500} << 30) + 12345;
  return f;
}

struct OsCase {
  const char* what;
  void (*change)(SystemFacts&);
  const char* expected;
};

// A language that is neither English nor Chinese drops its word together with the blank before it,
// so "64 bits" follows the comma directly. With default facts nothing comes after the comma, not
// even the closing full stop.
const OsCase kOs[] = {
    {"complete", [](SystemFacts&) {}, "OS: Linux Version: 6.1.76, English 64 bits #1 SMP. "},
    {"Chinese", [](SystemFacts& f) { f.language = "zh_CN.UTF-8"; },
     "OS: Linux Version: 6.1.76, Chinese 64 bits #1 SMP. "},
    {"other language", [](SystemFacts& f) { f.language = "de_DE"; }, "OS: Linux Version: 6.1.76,64 bits #1 SMP. "},
    {"32-bit", [](SystemFacts& f) { f.bits = 32; }, "OS: Linux Version: 6.1.76, English 32 bits #1 SMP. "},
    {"bitness unknown", [](SystemFacts& f) { f.bits = 0; }, "OS: Linux Version: 6.1.76, English #1 SMP. "},
    {"unknown system", [](SystemFacts& f) { f = SystemFacts(); }, "OS: Unknown system Version: 0.0.0,"},
};

TEST(SystemInfoText, OperatingSystemPart) {
  for (const OsCase& c : kOs) {
    // A new copy for each row, so changes do not add up.
    SystemFacts f = sampleFacts();
    c.change(f);
    EXPECT_EQ(SystemInfoText::formatOsInfo(f), c.expected) << c.what;
  }
}

TEST(SystemInfoText, ProcessorAndMemoryParts) {
  SystemFacts f = sampleFacts();
  EXPECT_EQ(SystemInfoText::formatCpuInfo(f), "CPU: Test CPU 8 core 2400MHz. ");
  // An empty model and a rate of 0 are left out, and the closing full stop goes with the rate.
  f.cpuModel.clear();
  f.mhz = 0;
  EXPECT_EQ(SystemInfoText::formatCpuInfo(f), "CPU: 8 core ");
  // Memory is in units of 2^20 bytes: 16 * 1024 = 16384, and 2^47 / 2^20 = 134217728. The disk is
  // in units of 2^30, and the division drops the extra 12345 bytes.
  EXPECT_EQ(SystemInfoText::formatMemoryInfo(f),
            "Physical Memory: 16384MB Virtual Memory: 134217728MB, Hard Disk Size: 500GB. ");
}

TEST(SystemInfoText, PartsFollowTheOrderOCMWhateverTheLetters) {
  SystemFacts f = sampleFacts();
  std::string o = SystemInfoText::formatOsInfo(f), c = SystemInfoText::formatCpuInfo(f),
              m = SystemInfoText::formatMemoryInfo(f);
  EXPECT_EQ(SystemInfoText::collectSysConfInfo(f, LogLineFormat::parse("%M%O")), o + m);
  EXPECT_EQ(SystemInfoText::collectSysConfInfo(f, LogLineFormat::parse("%M%C%O")), o + c + m);
  EXPECT_EQ(SystemInfoText::collectSysConfInfo(f, LogLineFormat::parse("%X")), "");
}

TEST(SystemInfoText, ProcessIdComesFirst) {
  EXPECT_EQ(SystemInfoText::formatPidAndTid(10, 20, LogLineFormat::parse("%T%P")), "[ 10  20 ]");
  EXPECT_EQ(SystemInfoText::formatPidAndTid(10, 20, LogLineFormat::parse("%T")), "[ 20 ]");
  // The brackets stay even when neither id is asked for.
  EXPECT_EQ(SystemInfoText::formatPidAndTid(10, 20, LogLineFormat::parse("%X")), "[]");
}

class OpeningLines : public ModuleFixture {
 protected:
  std::string openAndRead(int level, const char* sysConf, const char* ids) {
    system.value = sampleFacts();
    // Simple mode empties its file at the limit, so the limit must be large enough to keep both
    // lines.
    LogModuleConfig s = config(1, 100000);
    s.level = level;
    std::strcpy(s.format, "%E%N");
    std::strcpy(s.SysConfFormat, sysConf);
    std::strcpy(s.PidAndTid, ids);
    auto module = open(s);
    // The module is destroyed before the file is read, so the text is complete whatever was still
    // buffered.
    module.reset();
    return readFile(dir / "app.log");
  }
};

TEST_F(OpeningLines, WrittenAsTraceLinesWhenTheModuleOpens) {
  std::string o = SystemInfoText::formatOsInfo(sampleFacts()), m = SystemInfoText::formatMemoryInfo(sampleFacts());
  // Two blanks, the module name and two more blanks end the head; with an empty name that makes
  // four.
  EXPECT_EQ(openAndRead(1, "%M%O", "%T%P"), "[TRACE]    " + o + m + "\n[TRACE]    [ 4242  77 ]");
}

TEST_F(OpeningLines, TableOfLetters) {
  // The letter N suppresses its line even beside a part letter: "%O%N" writes no system line, and
  // only the ids appear.
  struct Row {
    int level;
    const char* sysConf;
    const char* ids;
    const char* expected;
  } rows[] = {
      {3, "%O%C%M", "%P%T", ""},           // above Trace: nothing written, open succeeds
      {1, "%N", "%N", ""},
      {1, "", "", ""},                     // empty texts count as N
      {1, "%X", "%N", "[TRACE]    "},      // no part letters: the head alone
      {1, "%O%N", "%P", "[TRACE]    [ 4242 ]"},
      {1, "%N", "%Q", "[TRACE]    []"},
  };
  for (const Row& r : rows) {
    // Simple mode appends to an existing file, so the text of the row before has to go.
    std::filesystem::remove(dir / "app.log");
    EXPECT_EQ(openAndRead(r.level, r.sysConf, r.ids), r.expected) << r.sysConf << " " << r.ids;
  }
}

}  // namespace
