// Log exports: set-up, shut-down, console copy, frame logging and lines for callers.
#include <cstdarg>

#include "src/control/ExportFrame.h"
#include "src/control/SdkState.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/log/LogUnit.h"

extern "C" {

void initLog(const char* folder) { qvlog::LogUnit::init(folder ? folder : ""); }

void unInitLog(void) { qvlog::LogUnit::uninit(); }

void enableConsoleAllLog(bool enable) { qvlog::LogUnit::enableConsoleAll(enable); }

void setPrintLog(void) {
    std::shared_ptr<cPrinter> p = PrinterSelection::current();
    if (!p) return;
    const bool on = !SdkState::printLog.load();
    SdkState::printLog = on;
    p->m_printLog = on;
}

void logInfo(int level, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    qvlog::LogUnit::writeLineV(level, format, ap);
    va_end(ap);
}

}  // extern "C"
