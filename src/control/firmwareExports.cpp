// Firmware and front-panel update exports.
#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"

using namespace sdk;

namespace {
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

extern "C" {

// An update is one conversation with the printer, as a page is: it holds the printer's page lock
// from its announcement to its end, so it waits for a page going out, a page waits for it, and
// none of a page's rows lands between its frames (the printer would take them for update data).
// Its cancel, a stop and the queries take no page lock and still reach the printer meanwhile.
bool updateFirmware(const char* fileName, const char* swVersion, const char* crc, const char* hwVersion,
                    int printerType) {
    return withPrinter(false, {1}, false, [&](cPrinter& p) {
        const auto conversation = p.pageLock();
        return p.updateFirmware(text(fileName), text(swVersion), text(crc), text(hwVersion), printerType);
    });
}

bool updateFrontpanel(const char* fileName, const char* version, const char* crc) {
    return withPrinter(false, {1}, false, [&](cPrinter& p) {
        const auto conversation = p.pageLock();
        return p.updateFrontpanel(text(fileName), text(version), text(crc));
    });
}

bool cancleUpdateFirmware(void) {
    return withPrinter(false, {23}, false, [](cPrinter& p) { return p.cancleUpdateFirmware(); });
}

// The same function under a second name.
bool cancleUpdateFrontpanel(void) { return cancleUpdateFirmware(); }

}  // extern "C"
