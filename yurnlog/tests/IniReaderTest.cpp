// The INI reader's rules, one row per rule, each with the file's exact bytes.
#include <gtest/gtest.h>

#include <string>

#include "IniReader.h"
#include "TestSupport.h"

namespace {

// One file and one lookup in it. bytes is a std::string so that it can hold a NUL; value is
// compared only when found is true.
struct IniCase {
  const char* rule;
  std::string bytes;
  const char* section;
  const char* key;
  bool found;
  const char* value;
};

const std::string kLong(5000, 'x');

// Where a rule ends the search, a k=v usually follows that must not be found, which tells ending
// from skipping. In the 4096 row, "z=" and 4094 y fill one line exactly, so "k=v" is read as the
// next. In the joined row, 2 + 3000 + 2000 = 5002 characters pass the limit, and k2 behind them is
// not reached. The NUL row passes the length 8, as the string would otherwise end after "[s]".
const IniCase kCases[] = {
    {"plain key", "[s]\nk=v\n", "s", "k", true, "v"},
    {"key and value trimmed, value keeps inner blanks", "[s]\n \t k \t =  \t a b  \n", "s", "k", true, "a b"},
    {"trailing blanks of the value are trimmed with the line", "[s]\nk= v \t\n", "s", "k", true, "v"},
    {"empty value is found", "[s]\nk=\n", "s", "k", true, ""},
    {"only the first = splits", "[s]\nk=a=b\n", "s", "k", true, "a=b"},
    {"comment lines skipped", "# c\n[s]\n# k=bad\nk=good\n", "s", "k", true, "good"},
    {"comment after blanks skipped", "[s]\n   # k=bad\nk=good\n", "s", "k", true, "good"},
    {"empty lines skipped", "\n\n[s]\n\n\nk=v\n", "s", "k", true, "v"},
    {"section name is case-sensitive", "[S]\nk=v\n", "s", "k", false, ""},
    {"key is case-sensitive", "[s]\nK=v\n", "s", "k", false, ""},
    {"header is trimmed", "  [s]  \nk=v\n", "s", "k", true, "v"},
    {"blank inside header is part of the name", "[ s ]\nk=v\n", "s", "k", false, ""},
    {"unterminated header ends the search", "[tt\n[s]\nk=v\n", "s", "k", false, ""},
    {"header of two characters is not checked", "[t\n[s]\nk=v\n", "s", "k", true, "v"},
    {"second section is found", "[a]\nk=1\n[s]\nk=2\n", "s", "k", true, "2"},
    {"next section ends the key search", "[s]\nx=1\n[t]\nk=2\n", "s", "k", false, ""},
    {"line without = ends the search", "[s]\nnoequals\nk=v\n", "s", "k", false, ""},
    {"line beginning with = ends the search", "[s]\n=v\nk=v\n", "s", "k", false, ""},
    {"line without = before the section is skipped", "junk\n[s]\nk=v\n", "s", "k", true, "v"},
    {"continuation joins the next line", "[s]\nk=ab+\n   cd\n", "s", "k", true, "abcd"},
    {"continuation repeats", "[s]\nk=a+\n\tb+\n c\n", "s", "k", true, "abc"},
    {"continuation of a key name", "[s]\nke+\ny=v\n", "s", "key", true, "v"},
    {"continuation at end of file keeps the line", "[s]\nk=a+", "s", "k", true, "a"},
    {"CR ends a line", "[s]\rk=v\r", "s", "k", true, "v"},
    {"CRLF ends a line", "[s]\r\nk=v\r\n", "s", "k", true, "v"},
    {"NUL ends a line", std::string("[s]\0k=v\0", 8), "s", "k", true, "v"},
    {"last line without newline", "[s]\nk=v", "s", "k", true, "v"},
    {"form feed ends a line and stays in it", "[s]\nk=v\fx=1\n", "s", "k", true, "v\f"},
    {"0x1A ends a line and stays in it", "[s]\nk=v\x1a", "s", "k", true, "v\x1a"},
    {"empty line at end of file ends the search", "[s]\nx=1\n", "s", "k", false, ""},
    {"line longer than 4096 goes on as the next line", "[s]\nz=" + std::string(4094, 'y') + "k=v\n", "s", "k",
     true, "v"},
    {"joined line longer than 4096 ends the search", "[s]\nk=" + std::string(3000, 'a') + "+\n" +
                                                        std::string(2000, 'b') + "\nk2=v\n",
     "s", "k2", false, ""},
    {"first of two equal keys wins", "[s]\nk=1\nk=2\n", "s", "k", true, "1"},
};

// gtest finds this through the namespace of IniCase, so it must stay beside it; failures then show
// the rule instead of raw bytes.
void PrintTo(const IniCase& c, std::ostream* os) { *os << c.rule; }

class IniReaderRules : public ::testing::TestWithParam<IniCase> {};

TEST_P(IniReaderRules, FindsWhatTheRuleSays) {
  const IniCase& c = GetParam();
  TempDir dir;
  std::string ini = dir / "t.ini";
  writeFile(ini, c.bytes);
  std::string value;
  EXPECT_EQ(IniReader::find(ini.c_str(), c.section, c.key, value), c.found) << c.rule;
  // What a failed search leaves in value is not part of the rule.
  if (c.found) {
    EXPECT_EQ(value, c.value) << c.rule;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, IniReaderRules, ::testing::ValuesIn(kCases), ruleName<IniCase>);

// A file that cannot be opened gives the same false as a missing key.
TEST(IniReader, MissingFileIsNotFound) {
  std::string value;
  EXPECT_FALSE(IniReader::find("/nonexistent/yurnlog.ini", "s", "k", value));
}

TEST(IniReader, ReadStringCutsDefaultsAndLeavesBufferOnBadArguments) {
  TempDir dir;
  std::string ini = dir / "t.ini";
  writeFile(ini, "[s]\nk=abcdef\nempty=\n");
  char buffer[8];

  // A known text that an unwanted write would change: zero size, empty section, null key and empty
  // path must each return 0 and leave it.
  std::strcpy(buffer, "keep");
  EXPECT_EQ(IniReader::readProfileString("s", "k", "", buffer, 0, ini.c_str()), 0u);
  EXPECT_EQ(IniReader::readProfileString("", "k", "", buffer, sizeof buffer, ini.c_str()), 0u);
  EXPECT_EQ(IniReader::readProfileString("s", nullptr, "", buffer, sizeof buffer, ini.c_str()), 0u);
  EXPECT_EQ(IniReader::readProfileString("s", "k", "", buffer, sizeof buffer, ""), 0u);
  EXPECT_STREQ(buffer, "keep");

  // Size 4 leaves room for three characters and the NUL, and the result counts the characters
  // copied, not the value's full 6.
  EXPECT_EQ(IniReader::readProfileString("s", "k", "", buffer, 4, ini.c_str()), 3u);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(IniReader::readProfileString("s", "missing", "dflt", buffer, sizeof buffer, ini.c_str()), 4u);
  EXPECT_STREQ(buffer, "dflt");
  // The buffer still holds "dflt", so an empty default must be written, not skipped.
  EXPECT_EQ(IniReader::readProfileString("s", "missing", "", buffer, sizeof buffer, ini.c_str()), 0u);
  EXPECT_STREQ(buffer, "");
  // A key that is present but empty wins over the default.
  EXPECT_EQ(IniReader::readProfileString("s", "empty", "dflt", buffer, sizeof buffer, ini.c_str()), 0u);
  EXPECT_STREQ(buffer, "");
}

struct IntCase {
  const char* value;  // nullptr: key missing
  int expected;
};

TEST(IniReader, ReadIntTable) {
  // 17 is the default passed below, expected for a missing key and for an empty value. "-5" and
  // "abc" give 0, "12abc" gives 12, and 99999999999 is held at 2147483647.
  const IntCase cases[] = {
      {nullptr, 17},   {"", 17},          {"42", 42},        {"+42", 42},
      {"-5", 0},       {"12abc", 12},     {"abc", 0},        {"007", 7},
      {"99999999999", 2147483647},        {"2147483647", 2147483647},
  };
  TempDir dir;
  std::string ini = dir / "t.ini";
  for (const IntCase& c : cases) {
    // Written anew under the same path for each row, so a value remembered from the row before
    // would show. A null value leaves the key out.
    writeFile(ini, c.value ? std::string("[s]\nn=") + c.value + "\n" : "[s]\n");
    EXPECT_EQ(IniReader::readProfileInt("s", "n", 17, ini.c_str()), c.expected) << (c.value ? c.value : "(missing)");
  }
}

}  // namespace
