// The third generation's settings and the readers of one-byte values. The setters are the first
// generation's rows with this generation's ranges, answer codes and texts; the readers ask the
// basic-information query.
#include "src/printer/SettingExchange.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using Rows = SettingExchange::Rows;
using RetrySetting = SettingExchange::RetrySetting;

// Any signed byte: the printer takes the density as the value's low byte.
const RetrySetting& densityRow() {
    static const RetrySetting row = [] {
        RetrySetting r = Rows::density();
        r.min = -128;
        r.max = 127;
        r.rangeRecord = {-3, "error setPrintDensity scope!"};
        return r;
    }();
    return row;
}



// Six papers, 0 included; the answer must be the paper answer (0x8F).
const RetrySetting& paperRow() {
    static const RetrySetting row = [] {
        RetrySetting r = Rows::paper();
        r.min = 0;
        r.disconnectLog = {"qvSetPrintPaper printer disconnect!", true};
        r.disconnect = {-1, "qvSetPrintPaper printer disconnect!"};
        r.exhaustedLog = "qvSetPrintPaper printer timeout!";
        return r;
    }();
    return row;
}

using Query = cPrinterV3::BasicQuery;

const Query kSpeed = {2, 0x42, nullptr, "error:get Speed!"};
const Query kLabelType = {3, 0x43, nullptr, "error:get LabelType!"};
const Query kDensity = {1, 0x41, "error:get Density!", "error:get Density!"};
const Query kLanguage = {6, -1, nullptr, nullptr};
const Query kPowerOff = {7, 0x47, nullptr, "error:get AutoShutDownTime!"};
const Query kPower = {10, 0x4A, nullptr, "error:get Power!"};

}  // namespace

bool cPrinterV3::setPrinterReset() { return SettingExchange::runSingle(*this, Rows::reset(), 1); }
bool cPrinterV3::setPrinterAutoShutDownTime(int time) { return SettingExchange::runRetry(*this, Rows::powerOff(), time); }
bool cPrinterV3::setPrinterLanguageType(int language) {
    return SettingExchange::runSingle(*this, Rows::language(), language);
}
bool cPrinterV3::setPrintLabelType(int type) { return SettingExchange::runRetry(*this, Rows::labelTypeOwnAnswer(), type); }
bool cPrinterV3::setPrintSpeed(int speed) { return SettingExchange::runRetry(*this, Rows::speedOwnRefusal(), speed); }
bool cPrinterV3::setPrintDensity(int density) { return SettingExchange::runRetry(*this, densityRow(), density); }
bool cPrinterV3::setPrintPaper(int paper) { return SettingExchange::runRetry(*this, paperRow(), paper); }

bool cPrinterV3::readByte(const char* log, const BasicQuery& q, int* out) {
    QV_LOG_INFO << log;
    return BasicInfoReader::byte(out, askFor(q));
}

bool cPrinterV3::getPrintSpeed(int* speed) { return readByte("获取速度", kSpeed, speed); }
bool cPrinterV3::getPrintLabelType(int* type) { return readByte("获取纸张类型", kLabelType, type); }
bool cPrinterV3::getPrintDensity(int* density) { return readByte("获取浓度", kDensity, density); }
bool cPrinterV3::getPrinterLanguageType(int* language) { return readByte("获取语言类型", kLanguage, language); }
bool cPrinterV3::getPrinterAutoShutDownTime(int* time) { return readByte("获取自动关机时间", kPowerOff, time); }
bool cPrinterV3::getPower(int* level) { return readByte("获取电量", kPower, level); }
