#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>

#include "src/printer/cPrinter.h"
#include "src/printer/cPrinterV3.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/control/LastError.h"
#include "unit/log/Log.h"
#include "unit/log/LogUnit.h"
#include "unit/log/tests/LogCapture.h"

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

// Whether the capture holds exactly this line, or a line that starts with prefix.
bool hasLine(const LogCapture& capture, const std::string& line) {
    const auto lines = capture.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
bool hasLineStarting(const LogCapture& capture, const std::string& prefix) {
    const auto lines = capture.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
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

// The Chinese texts of the log are written in the GBK code page whichever printer class writes
// them (the sources hold them in UTF-8): the start line of a first-generation and of a
// third-generation setting, both refused for their range before anything is sent. The lines are
// taken as glog hands them to its writers.
TEST(LogUnit, ChineseTextsAreWrittenInGbk) {
    LogCapture capture;
    CqvPrinter first;
    EXPECT_FALSE(first.setPrintDensity(9));  // logs "设置打印浓度"
    cPrinterV3 third;
    EXPECT_FALSE(third.setPrintLabelType(9));  // logs "设置纸张类型"
    // GBK (code page 936) bytes of the two texts.
    const std::string density = "[INFO]:\xC9\xE8\xD6\xC3\xB4\xF2\xD3\xA1\xC5\xA8\xB6\xC8";
    const std::string labelType = "[INFO]:\xC9\xE8\xD6\xC3\xD6\xBD\xD5\xC5\xC0\xE0\xD0\xCD";
    EXPECT_TRUE(hasLine(capture, density));
    EXPECT_TRUE(hasLine(capture, labelType));
}

// The lines each first-generation class writes (or does not) around the same calls, all made
// without a printer: a second page before startPage, the power query, the speed setting with
// byte dumps on, and a stop without a job.
TEST(LogUnit, FirstGenerationClassesWriteTheirOwnLines) {
    const std::string startPageFirst = "[ERROR]:startPage first!";
    const std::string powerLine = "[INFO]:\xBB\xF1\xC8\xA1\xB5\xE7\xC1\xBF";  // "获取电量" in GBK
    const std::string labelTypeLine = "[INFO]:\xBB\xF1\xC8\xA1\xD6\xBD\xD5\xC5\xC0\xE0\xD0\xCD";  // "获取纸张类型"
    const std::string sentDump = "[INFO]:\xB7\xA2\xCB\xCD:";  // "发送:", the frame dump
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CqvPrinter>()> make;
        bool drawRefusalLine, powerLine, labelTypeLine, speedDump, stopLines;
    } const cases[] = {
        // The generic class's speed asks the firmware version first: without a printer that
        // leaves the disconnect pending, and the setting stops before its dump.
        {"generic", [] { return std::make_unique<CqvPrinter>(); }, false, true, true, false, true},
        {"K40", [] { return std::make_unique<Ck40Printer>(); }, true, false, true, false, false},
        {"M5Q", [] { return std::make_unique<Ck40M5QPrinter>(); }, true, false, false, false, false},
        {"R7", [] { return std::make_unique<Cr7Printer>(); }, false, false, true, false, false},
        {"R7T", [] { return std::make_unique<CR7TPrinter>(); }, true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = c.make();
        p->m_printLog = true;
        LogCapture capture;
        LastError::set(true, 0, "no error!");
        EXPECT_TRUE(p->drawImage(static_cast<unsigned char*>(std::calloc(8, 1)), 8, 8));
        EXPECT_FALSE(p->drawImage(static_cast<unsigned char*>(std::calloc(8, 1)), 8, 8));
        EXPECT_EQ(hasLine(capture, startPageFirst), c.drawRefusalLine);
        int v = 0;
        LastError::set(true, 0, "no error!");
        p->getPower(&v);
        EXPECT_EQ(hasLine(capture, powerLine), c.powerLine);
        LastError::set(true, 0, "no error!");
        p->getPrintLabelType(&v);
        EXPECT_EQ(hasLine(capture, labelTypeLine), c.labelTypeLine);
        capture.clear();
        LastError::set(true, 0, "no error!");
        p->setPrintSpeed(3);
        EXPECT_EQ(hasLineStarting(capture, sentDump), c.speedDump);
        capture.clear();
        p->stopPrint();  // no job started
        EXPECT_EQ(hasLine(capture, "[INFO]:stopPrint begin"), c.stopLines);
        EXPECT_EQ(hasLine(capture, "[INFO]:stopPrint return line 2561"), c.stopLines);
    }
}
