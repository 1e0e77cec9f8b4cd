// The settings a first-generation printer stores: density, label type, speed, paper, power-off
// time (retried exchanges), language and factory reset (one exchange each).
#include <string>

#include "src/printer/SettingExchange.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

namespace {

using Rows = SettingExchange::Rows;

}  // namespace

// Settings the firmware does not know yet are refused before anything is sent. An unreadable
// version lets the call pass (its failed query has left a pending error that stops it).
bool CqvPrinter::firmwareGate(double threshold, const char* text) {
    std::string version;
    const bool known = getSoftwareVersion(version);
    return SettingExchange::firmwareAtLeast(known, version, threshold, text);
}

bool CqvPrinter::setPrintDensity(int density) { return runRetrySetting(Rows::density(), density); }
bool CqvPrinter::setPrintLabelType(int labelType) { return runRetrySetting(Rows::labelType(), labelType); }
bool CqvPrinter::setPrinterAutoShutDownTime(int time) { return runRetrySetting(Rows::powerOff(), time); }

bool CqvPrinter::setPrintSpeed(int speed) {
    if (!firmwareGate(4.01, "softwareVersion v4.01   no support!")) return false;
    return runRetrySetting(Rows::speed(), speed);
}

bool CqvPrinter::setPrintPaper(int paper) {
    if (!firmwareGate(1.14, "softwareVersion v4.   no support!")) return false;
    return runRetrySetting(Rows::paper(), paper);
}

bool CqvPrinter::setPrinterLanguageType(int language) { return runSingleSetting(Rows::language(), language); }
bool CqvPrinter::setPrinterReset() { return runSingleSetting(Rows::reset(), 1); }

bool CqvPrinter::setPrintMode(int mode) { return takeModeOne(mode); }
