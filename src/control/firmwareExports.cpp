// Firmware and front-panel update exports.
#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"

using namespace sdk;

namespace {
std::string text(const char* s) { return s ? s : ""; }
}  // namespace

extern "C" {

bool updateFirmware(const char* fileName, const char* swVersion, const char* crc, const char* hwVersion,
                    int printerType) {
    return withPrinter(false, {1}, false, [&](cPrinter& p) {
        return p.updateFirmware(text(fileName), text(swVersion), text(crc), text(hwVersion), printerType);
    });
}

bool updateFrontpanel(const char* fileName, const char* version, const char* crc) {
    return withPrinter(false, {1}, false,
                       [&](cPrinter& p) { return p.updateFrontpanel(text(fileName), text(version), text(crc)); });
}

bool cancleUpdateFirmware(void) {
    return withPrinter(false, {23}, false, [](cPrinter& p) { return p.cancleUpdateFirmware(); });
}

// The same function under a second name.
bool cancleUpdateFrontpanel(void) { return cancleUpdateFirmware(); }

}  // extern "C"
