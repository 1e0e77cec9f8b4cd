#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"
#include "unit/log/LogUnit.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& dir) {
    std::string all;
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        all += ss.str();
    }
    return all;
}

}  // namespace

// Lines written by the printer code carry the "[INFO]:" and "[ERROR]:" markers, the set-up lines
// do not, and the log folder is created when missing.
TEST(LogUnit, LinesCarryTheirMarkers) {
    fs::path dir = fs::temp_directory_path() / ("qvlog-" + std::to_string(getpid())) / "log";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir.parent_path());
    qvlog::LogUnit::init(dir.string() + "/");
    qvlog::LogUnit::init(dir.string() + "/");  // a second set-up must not abort
    EXPECT_TRUE(fs::is_directory(dir));
    cPrinter p;
    p.closePrinterConnect();             // INFO line
    cPrinter::setPrinterStatusError(2);  // ERROR line
    qvlog::LogUnit::writeLogLine(0, "-->end %s()", "getPrinterSn");
    qvlog::LogUnit::writeLogLine(5, "never %d", 5);
    google::FlushLogFiles(google::GLOG_INFO);
    const std::string log = readAll(dir);
    EXPECT_NE(log.find("] initLog()"), std::string::npos);
    EXPECT_NE(log.find("] log dir:" + dir.string() + "/"), std::string::npos);
    EXPECT_NE(log.find("cPrinter.cpp:"), std::string::npos);  // glog's prefix names the writer
    EXPECT_NE(log.find("[INFO]:closePrinterConnect:"), std::string::npos);
    EXPECT_NE(log.find("[ERROR]:---->error:2"), std::string::npos);
    EXPECT_NE(log.find("] -->end getPrinterSn()"), std::string::npos);
    EXPECT_EQ(log.find("never 5"), std::string::npos);
    qvlog::LogUnit::uninit();
    fs::remove_all(dir.parent_path());
}
