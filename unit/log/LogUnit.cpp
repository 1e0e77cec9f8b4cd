/*
 * Sets up the glog that the process shares and writes printf-style lines to it. init prepares the
 * folder, starts glog if nobody has yet, and applies its folder and flags on every call; uninit
 * shuts glog down only when g_ownsGlog says this code started it. The formatting writers all end
 * in writeMessage, which picks the severity.
 */
#include "unit/log/LogUnit.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/Console.h"
#include "unit/log/Log.h"

namespace qvlog {
namespace {

// The program name glog keeps by pointer: it must outlive the process's logging.
const char kProgramName[] = "qvPrinterSdk";
// Includes the terminating zero; vsnprintf cuts longer text to fit.
constexpr size_t kMessageSize = 1024;

bool g_initialised = false;   // this deliverable ran its set-up once
bool g_ownsGlog = false;      // this deliverable called InitGoogleLogging

bool folderExists(const std::string& folder) {
    struct stat st {};
    return stat(folder.c_str(), &st) == 0;
}

// mkdir makes one level, so for /a/b the folder /a must already exist. Trailing slashes go first,
// but a lone / stays.
bool makeLastComponent(const std::string& folder) {
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return mkdir(path.c_str(), 0755) == 0;
}

}  // namespace

void LogUnit::init(const std::string& folder) {
    if (!folderExists(folder)) {
        platform::Console::line(folder + " is not existing");
        platform::Console::line(makeLastComponent(folder) ? "make successfully" : "make failed");
    }
    if (!g_initialised) {
        g_initialised = true;
        // InitGoogleLogging aborts the process when glog is already running, so a later
        // deliverable skips it and does not become the owner.
        if (!google::IsGoogleLoggingInitialized()) {
            google::InitGoogleLogging(kProgramName);
            g_ownsGlog = true;
        }
    }
    FLAGS_log_dir = folder;
    FLAGS_stderrthreshold = google::GLOG_ERROR;
    FLAGS_colorlogtostderr = false;
    FLAGS_logbufsecs = 0;
    FLAGS_max_log_size = 2;
    FLAGS_stop_logging_if_full_disk = true;
    LOG(INFO) << "initLog()";
    LOG(INFO) << "log dir:" << folder;
}

void LogUnit::uninit() {
    writeMessage(0, "unInitLog()");
    LOG(INFO) << "unInitLog()";
    // Comes after the last lines are written; clearing the flag keeps a second call from shutting
    // glog down again.
    if (g_ownsGlog) {
        google::ShutdownGoogleLogging();
        g_ownsGlog = false;
    }
}

void LogUnit::enableConsoleAll(bool enable) {
    FLAGS_stderrthreshold = enable ? google::GLOG_INFO : google::GLOG_ERROR;
}

void LogUnit::writeLogLineV(int level, const char* format, va_list args) {
    char buf[kMessageSize];
    // With a null format the zeroed buffer is written as an empty message.
    std::memset(buf, 0, sizeof(buf));
    if (format) std::vsnprintf(buf, sizeof(buf), format, args);
    writeMessage(level, buf);
}

void LogUnit::writeLogLine(int level, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    writeLogLineV(level, format, ap);
    va_end(ap);
}

void LogUnit::writeMessage(int level, const char* message) {
    switch (level) {
    case 0: LOG(INFO) << message; break;
    case 1: LOG(WARNING) << message; break;
    case 2: LOG(ERROR) << message; break;
    default: break;
    }
}

bool LogUnit::initialised() { return g_initialised; }

}  // namespace qvlog
