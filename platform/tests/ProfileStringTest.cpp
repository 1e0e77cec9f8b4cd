/*
 * Checks ProfileString::read against a small INI file written to the temporary folder. A table of
 * lookups covers trimming, quotes, case, comments, fallbacks and cutting; then the same path is
 * rewritten, removed and replaced by a folder to cover the default size and unreadable sources.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ProfileString.h"

namespace fs = std::filesystem;
using platform::ProfileString;

namespace {

// Mixes CRLF and LF line ends. PortNumber occurs commented out, in its section and again under
// [Other], so a lookup that ignores comments or section ends returns 1 or 7 instead of 9100.
const char* kIni =
    "; settings of the barcode printer library\n"
    "[BasicSettings]\r\n"
    "  Port =  NET  \r\n"
    "CurLanguage=GvrA\n"
    "[ portsetting.net ]\n"
    "ip=127.0.0.1\n"
    ";PortNumber=1\n"
    "PORTNUMBER = 9100\n"
    "Quoted = \" padded \"\n"
    "Empty =\n"
    "[Other]\n"
    "PortNumber=7\n";

struct Case {
    const char* section;
    const char* key;
    const char* fallback;
    size_t size;
    const char* expected;
};

TEST(ProfileString, ReadsLikeTheWindowsCall) {
    fs::path file = fs::temp_directory_path() / ("qvprofile-" + std::to_string(getpid()) + ".ini");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // first read.
    std::ofstream(file) << kIni;
    const Case cases[] = {
        {"BasicSettings", "Port", "COM", 256, "NET"},               // blanks trimmed, CR dropped
        {"basicsettings", "curlanguage", "GvrZ", 256, "GvrA"},      // names in any case
        {"PortSetting.NET", "IP", "x", 256, "127.0.0.1"},           // blanks inside the brackets
        {"PortSetting.NET", "PortNumber", "1", 256, "9100"},        // a commented line is skipped
        {"PortSetting.NET", "Quoted", "", 256, " padded "},         // quotes removed
        {"PortSetting.NET", "Empty", "fallback", 256, ""},          // present but empty
        {"PortSetting.NET", "Missing", "fallback", 256, "fallback"},
        {"NoSuchSection", "Port", "COM", 256, "COM"},
        {"BasicSettings", "CurLanguage", "", 3, "Gv"},              // cut to size - 1
        {"BasicSettings", "Nothing", "LONGFALLBACK", 5, "LONG"},    // the fallback too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProfileString::read(file, c.section, c.key, c.fallback, c.size), c.expected)
            << c.section << "/" << c.key;
    }
    std::string longValue(400, 'x');
    std::ofstream(file) << "[S]\nK=" << longValue << "\n";
    // No size is passed: the default leaves room for 255 characters of the 400.
    EXPECT_EQ(ProfileString::read(file, "S", "K", ""), std::string(255, 'x'));
    fs::remove(file);
    EXPECT_EQ(ProfileString::read(file, "S", "K", "gone"), "gone");
    // A folder exists but holds no lines to read, so the fallback is returned.
    EXPECT_EQ(ProfileString::read(fs::temp_directory_path(), "S", "K", "dir"), "dir");
}

}  // namespace
