#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "src/printer/cPrinter.h"
#include "src/printer/cPrinterV3.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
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
    qvlog::LogUnit::writeLine(0, "-->end %s()", "getPrinterSn");
    qvlog::LogUnit::writeLine(5, "never %d", 5);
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

// The Chinese texts of the log are written in the GBK code page whichever printer class writes
// them (the sources hold them in UTF-8): the start line of a first-generation and of a
// third-generation setting, both refused for their range before anything is sent. The lines are
// taken as glog hands them to its writers.
TEST(LogUnit, ChineseTextsAreWrittenInGbk) {
    struct Capture : google::LogSink {
        std::vector<std::string> lines;
        void send(google::LogSeverity, const char*, const char*, int, const google::LogMessageTime&,
                  const char* message, size_t length) override {
            lines.emplace_back(message, length);
        }
    } capture;
    google::AddLogSink(&capture);
    CqvPrinter first;
    EXPECT_FALSE(first.setPrintDensity(9));  // logs "设置打印浓度"
    cPrinterV3 third;
    EXPECT_FALSE(third.setPrintLabelType(9));  // logs "设置纸张类型"
    google::RemoveLogSink(&capture);
    // GBK (code page 936) bytes of the two texts.
    const std::string density = "[INFO]:\xC9\xE8\xD6\xC3\xB4\xF2\xD3\xA1\xC5\xA8\xB6\xC8";
    const std::string labelType = "[INFO]:\xC9\xE8\xD6\xC3\xD6\xBD\xD5\xC5\xC0\xE0\xD0\xCD";
    const auto has = [&](const std::string& line) {
        return std::find(capture.lines.begin(), capture.lines.end(), line) != capture.lines.end();
    };
    EXPECT_TRUE(has(density));
    EXPECT_TRUE(has(labelType));
}
