// The second generation's settings: the first generation's rows, with the label type's own
// answer and refusal, a speed of its own and the firmware version from this generation's query.
#include <string>

#include "src/printer/SettingExchange.h"
#include "src/printer/V2/cPrinterV2.h"

namespace {

using Rows = SettingExchange::Rows;

}  // namespace

bool cPrinterV2::setPrinterReset() { return SettingExchange::runSingle(*this, Rows::reset(), 1); }
bool cPrinterV2::setPrinterAutoShutDownTime(int time) { return SettingExchange::runRetry(*this, Rows::powerOff(), time); }
bool cPrinterV2::setPrinterLanguageType(int language) {
    return SettingExchange::runSingle(*this, Rows::language(), language);
}
bool cPrinterV2::setPrintLabelType(int labelType) { return SettingExchange::runRetry(*this, Rows::labelTypeOwnAnswer(), labelType); }
bool cPrinterV2::setPrintSpeed(int speed) { return SettingExchange::runRetry(*this, Rows::speedOwnRefusal(), speed); }
bool cPrinterV2::setPrintDensity(int density) { return SettingExchange::runRetry(*this, Rows::density(), density); }

bool cPrinterV2::setPrintPaper(int paper) {
    std::string version;
    const bool known = versionForGate(version);  // this generation's own query
    if (!SettingExchange::firmwareAtLeast(known, version, 1.14, "softwareVersion v4.   no support!")) return false;
    return SettingExchange::runRetry(*this, Rows::paper(), paper);
}
