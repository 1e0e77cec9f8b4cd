// The settings a first-generation printer stores: density, label type, speed, paper, power-off
// time (retried exchanges), language and factory reset (one exchange each).
#include <string>

#include "src/printer/SettingExchange.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

using Rows = SettingExchange::Rows;

// Settings the firmware does not know yet are refused before anything is sent. An unreadable
// version lets the call pass (its failed query has left a pending error that stops it).
bool CqvPrinter::firmwareGate(double threshold, const char* text) {
    std::string version;
    const bool known = getSoftwareVersion(version);
    return SettingExchange::firmwareAtLeast(known, version, threshold, text);
}

bool CqvPrinter::setPrintDensity(int density) { return SettingExchange::runRetry(*this, Rows::density(), density); }
bool CqvPrinter::setPrintLabelType(int labelType) { return SettingExchange::runRetry(*this, Rows::labelType(), labelType); }
bool CqvPrinter::setPrinterAutoShutDownTime(int time) { return SettingExchange::runRetry(*this, Rows::powerOff(), time); }

bool CqvPrinter::setPrintSpeed(int speed) {
    if (!firmwareGate(4.01, "softwareVersion v4.01   no support!")) return false;
    return SettingExchange::runRetry(*this, Rows::speed(), speed);
}

bool CqvPrinter::setPrintPaper(int paper) {
    if (!firmwareGate(1.14, "softwareVersion v4.   no support!")) return false;
    return SettingExchange::runRetry(*this, Rows::paper(), paper);
}

bool CqvPrinter::setPrinterLanguageType(int language) { return SettingExchange::runSingle(*this, Rows::language(), language); }
bool CqvPrinter::setPrinterReset() { return SettingExchange::runSingle(*this, Rows::reset(), 1); }

bool CqvPrinter::setPrintMode(int mode) { return takeModeOne(mode); }
