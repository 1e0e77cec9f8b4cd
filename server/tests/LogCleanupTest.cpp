/*
 * Runs the log cleanup against real files in a temporary folder, on dates the tests pick. A test
 * creates files with a date in their names, fixes the clock, runs one pass and checks which names
 * are left and what the console was given. The clock and the console sink are shared by the whole
 * process, so the fixture sets both back after a test.
 */
#include "server/LogCleanup.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/Clock.h"
#include "platform/Console.h"

namespace fs = std::filesystem;

namespace {

// Noon keeps an hour's daylight-saving shift from moving the date, and tm_isdst = -1 lets mktime
// work out whether one applies. 2024, 1, 5 becomes tm_year 124 and tm_mon 0.
std::time_t localNoon(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class LogCleanupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        m_dir = fs::temp_directory_path() / ("qv_logclean_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // The sink captures this, so TearDown must put the old one back before the fixture is
        // destroyed.
        m_old = platform::Console::setSink([this](const std::string& l) { m_lines += l; });
    }
    void TearDown() override {
        platform::Console::setSink(m_old);
        platform::Clock::setFixedNow(0);
        fs::remove_all(m_dir);
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // pass runs.
    void touch(const std::string& name) { std::ofstream(m_dir / name) << "x"; }
    bool exists(const std::string& name) { return fs::exists(m_dir / name); }
    int cleanOn(int y, int m, int d) {
        platform::Clock::setFixedNow(localNoon(y, m, d));
        return LogCleanup(m_dir.string()).runOnce();
    }

    fs::path m_dir;
    std::string m_lines;
    platform::Console::Sink m_old;
};

}  // namespace

TEST_F(LogCleanupTest, KeepsTodayAndYesterdayByRealDate) {
    const std::string file = "qvPrinterSdk.host.user.log.INFO.20240105-101010.4321";
    struct Case {
        int y, m, d;
        bool kept;
    } cases[] = {
        {2024, 1, 5, true}, {2024, 1, 6, true}, {2024, 1, 7, false},
    };
    for (const Case& c : cases) {
        touch(file);
        cleanOn(c.y, c.m, c.d);
        EXPECT_EQ(exists(file), c.kept) << c.d;
    }
    EXPECT_NE(m_lines.find("delete:" + (m_dir / file).string() + "\n"), std::string::npos);
}

// Month-day numbers once kept December's files all January and threw away yesterday's file on
// the first of a month.
TEST_F(LogCleanupTest, ComparesWholeDatesAcrossMonthsAndYears) {
    touch("a.log.INFO.20231230-080000.1");  // six days before
    touch("b.log.INFO.20240104-235959.2");  // yesterday
    touch("c.log.INFO.20250105-000000.3");  // a year ahead: not old
    EXPECT_EQ(cleanOn(2024, 1, 5), 1);
    EXPECT_FALSE(exists("a.log.INFO.20231230-080000.1"));
    EXPECT_TRUE(exists("b.log.INFO.20240104-235959.2"));
    EXPECT_TRUE(exists("c.log.INFO.20250105-000000.3"));

    touch("d.log.INFO.20240229-120000.4");
    // b is still there from the first pass and is now 57 days old, so this pass removes it.
    cleanOn(2024, 3, 1);
    EXPECT_TRUE(exists("d.log.INFO.20240229-120000.4"));  // the leap day is yesterday
    EXPECT_FALSE(exists("b.log.INFO.20240104-235959.2"));
}

TEST_F(LogCleanupTest, NamesWithoutADateAndFoldersStay) {
    touch("abc-20200101");              // its last "-" stands too early to follow a date
    touch("qvPrinterSdk.INFO");         // glog's link name: no date
    touch("x.log.INFO.2020XX01-1.5");   // not a date
    touch("x.log.INFO.20201301-1.6");   // month 13
    // A file with this date would be old enough to go; being a folder is what keeps it.
    fs::create_directory(m_dir / "old.20200101-000000.1");
    EXPECT_EQ(cleanOn(2024, 1, 5), 0);
    EXPECT_TRUE(exists("abc-20200101"));
    EXPECT_TRUE(exists("qvPrinterSdk.INFO"));
    EXPECT_TRUE(exists("old.20200101-000000.1"));
    EXPECT_TRUE(m_lines.empty());
}

TEST_F(LogCleanupTest, AMissingFolderIsSkippedQuietly) {
    platform::Clock::setFixedNow(localNoon(2024, 1, 7));
    EXPECT_EQ(LogCleanup((m_dir / "none").string()).runOnce(), 0);
    EXPECT_TRUE(m_lines.empty());
}
