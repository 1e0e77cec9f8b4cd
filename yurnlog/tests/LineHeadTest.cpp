// The head of a line for each format letter set, at a fixed time.
#include <gtest/gtest.h>

#include <string>

#include "LineHead.h"
#include "TestSupport.h"

namespace {

// One call of build at level 3 for the module "mod"; withSource false passes an empty source,
// which must add nothing even with F and L set.
struct HeadCase {
  const char* format;
  bool afterText;  // the file already holds bytes
  bool withSource;
  const char* expected;
};

// The pieces come in a fixed order whatever the order of the letters: newline, date, time, tag,
// module, file, line. The newline needs both N and a file that already holds text. Blanks between
// % and its letter are passed over, while lowercase letters, letters without %, and "%%D" set
// nothing.
const HeadCase kHeads[] = {
    {"", true, true, "\nmod  "},  // an empty format means N alone
    {"", false, true, "mod  "},
    {"%N", true, true, "\nmod  "},
    {"%D", true, true, "2024-05-06 mod  "},
    {"%T", true, true, "07:08:09.045 mod  "},
    {"%E", true, true, "[INFO]  mod  "},
    {"%F", true, true, "mod  [main.cpp] "},
    {"%L", true, true, "mod  [42] "},
    {"%F%L", true, false, "mod  "},
    {"%L%F", true, true, "mod  [main.cpp] [42] "},
    {"%C", true, true, "mod  "},
    {"%D%T%E%N", true, true, "\n2024-05-06 07:08:09.045 [INFO]  mod  "},
    {"%D%T%E%N", false, true, "2024-05-06 07:08:09.045 [INFO]  mod  "},
    {"%N%E%T%D%F%L", true, true, "\n2024-05-06 07:08:09.045 [INFO]  mod  [main.cpp] [42] "},
    {"% D %\tT", true, true, "2024-05-06 07:08:09.045 mod  "},
    {"%d%t%e", true, true, "mod  "},
    {"D T E N", true, true, "mod  "},
    {"%D%", true, true, "2024-05-06 mod  "},
    {"%%D", true, true, "mod  "},
};

// The quotes keep an empty format visible in a failure message.
void PrintTo(const HeadCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

class LineHeadTable : public ::testing::TestWithParam<HeadCase> {};

TEST_P(LineHeadTable, BuildsTheHead) {
  const HeadCase& c = GetParam();
  FakeClock clock;
  clock.set(2024, 5, 6, 7, 8, 9, 45);
  LocalTime now;
  ASSERT_TRUE(clock.now(now));
  LineHead head(LogLineFormat::parse(c.format));
  std::string out;
  head.build(out, c.afterText, now, 3, "mod", c.withSource ? LineSource{"main.cpp", 42} : LineSource{});
  EXPECT_EQ(out, c.expected) << "format \"" << c.format << "\"";
}

// Numbered, because test names allow no % or blank and the empty format occurs twice.
INSTANTIATE_TEST_SUITE_P(Table, LineHeadTable, ::testing::ValuesIn(kHeads), [](const auto& info) {
  return "Row" + std::to_string(info.index);
});

TEST(LineHead, TagsOfAllLevels) {
  // Indexed by level; 0 and 9 lie just outside the range and give no tag.
  const char* tags[] = {"", "[TRACE]  ", "[DEBUG]  ", "[INFO]  ", "[NOTICE]  ",
                        "[WARN]  ", "[ERROR]  ", "[CRIT]  ", "[FATAL]  ", ""};
  for (int level = 0; level <= 9; ++level) EXPECT_EQ(LineHead::tag(level), tags[level]) << level;
}

TEST(LineHead, EmptyModuleNameLeavesFourBlanksAfterTheTag) {
  LocalTime now;
  std::string out;
  // Only the last ten characters are compared, so the date and time do not matter: six for the
  // tag, two blanks after it and two after the empty name.
  LineHead(LogLineFormat::parse("%D%T%E%N")).build(out, false, now, 3, "", {});
  EXPECT_EQ(out.substr(out.size() - 10), "[INFO]    ");
}

TEST(LineHead, FieldsBeyondTheirUsualWidthsAreWrittenWhole) {
  LocalTime now;
  // Five digits where four are usual, and later 1000 milliseconds where three digits are: padding
  // must not cut them.
  now.year = 12345;
  now.month = 5;
  now.day = 6;
  now.hour = 7;
  now.minute = 8;
  now.second = 9;
  now.millisecond = 45;
  std::string out;
  LineHead(LogLineFormat::parse("%D%T")).build(out, false, now, 3, "mod", {});
  EXPECT_EQ(out, "12345-05-06 07:08:09.045 mod  ");
  now.year = 2024;
  now.millisecond = 1000;
  out.clear();
  LineHead(LogLineFormat::parse("%D%T")).build(out, false, now, 3, "mod", {});
  EXPECT_EQ(out, "2024-05-06 07:08:09.1000 mod  ");
}

TEST(LineHead, OnlyDateAndTimeNeedTheClock) {
  EXPECT_TRUE(LineHead(LogLineFormat::parse("%D")).needsClock());
  EXPECT_TRUE(LineHead(LogLineFormat::parse("%T")).needsClock());
  // A line with neither D nor T holds nothing that depends on the time.
  EXPECT_FALSE(LineHead(LogLineFormat::parse("%E%N%F%L")).needsClock());
}

}  // namespace
