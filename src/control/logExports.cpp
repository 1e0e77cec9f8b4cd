// Log exports of the printer library beside the shared ones (unit/log/LogExports): the console
// copy and the frame logging of the selected printer.
#include "src/control/ExportFrame.h"
#include "src/control/SdkState.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/log/LogUnit.h"

extern "C" {

void enableConsoleAllLog(bool enable) { qvlog::LogUnit::enableConsoleAll(enable); }

void setPrintLog(void) {
    std::shared_ptr<cPrinter> p = PrinterSelection::current();
    if (!p) return;
    const bool on = !g_printLog.load();
    g_printLog = on;
    p->m_printLog = on;
}

}  // extern "C"
