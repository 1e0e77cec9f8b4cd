// The second generation's settings: the first generation's rows, with the label type's own
// answer and refusal, a speed of its own and the firmware version from this generation's query.
#include <string>

#include "src/printer/SettingExchange.h"
#include "src/printer/V2/cPrinterV2.h"

namespace {

using Rows = SettingExchange::Rows;
using RetrySetting = SettingExchange::RetrySetting;

// The label type counts only an answer 0x33; its refusal is -2.
const RetrySetting& labelTypeRow() {
    static const RetrySetting row = [] {
        RetrySetting r = Rows::labelType();
        r.answerCommand = 0x33;
        r.refuse = {-2, "printer command refuse!"};
        return r;
    }();
    return row;
}

// The speed: no firmware gate and no byte dumps, the range on the log, a refusal only as 0x32.
const RetrySetting& speedRow() {
    static const RetrySetting row = [] {
        RetrySetting r = Rows::speed();
        r.rangeStdoutBefore = nullptr;
        r.rangeLog = "error speed scope!!";
        r.rangeRecord = {-3, "error setPrintSpeed scope(0~5)!!"};
        r.logBytes = false;
        r.refuseCommand = 0x32;
        r.refuseLog = {"qvSetPrintSpeed printer refuse!", true};
        r.refuse = {-1, "printer command refuse!"};
        return r;
    }();
    return row;
}

}  // namespace

bool cPrinterV2::setPrinterReset() { return SettingExchange::runSingle(*this, Rows::reset(), 1); }
bool cPrinterV2::setPrinterAutoShutDownTime(int time) { return SettingExchange::runRetry(*this, Rows::powerOff(), time); }
bool cPrinterV2::setPrinterLanguageType(int language) {
    return SettingExchange::runSingle(*this, Rows::language(), language);
}
bool cPrinterV2::setPrintLabelType(int labelType) { return SettingExchange::runRetry(*this, labelTypeRow(), labelType); }
bool cPrinterV2::setPrintSpeed(int speed) { return SettingExchange::runRetry(*this, speedRow(), speed); }
bool cPrinterV2::setPrintDensity(int density) { return SettingExchange::runRetry(*this, Rows::density(), density); }

bool cPrinterV2::setPrintPaper(int paper) {
    std::string version;
    const bool known = versionForGate(version);  // this generation's own query
    if (!SettingExchange::firmwareAtLeast(known, version, 1.14, "softwareVersion v4.   no support!")) return false;
    return SettingExchange::runRetry(*this, Rows::paper(), paper);
}
