// The third generation's settings and the readers of one-byte values. The setters are the first
// generation's rows with this generation's ranges, answer codes and texts; the readers ask the
// basic-information query.
#include "src/printer/SettingExchange.h"
#include "src/printer/GbkText.h"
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

// Accepted and refused only in the label-type answer (0x33); a refusal is "busy" (-2).
const RetrySetting& labelTypeRow() {
    static const RetrySetting row = [] {
        RetrySetting r = Rows::labelType();
        r.answerCommand = 0x33;
        r.refuse = {-2, "printer command refuse!"};
        return r;
    }();
    return row;
}

// Accepted in any answer with status 1, refused only by the speed answer (0x32) with status 0.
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

// One reader of a byte value: its info type, the answer code it needs (-1: any answer), and the
// records of a failed query (null: the query's own) and of an answer of another command.
struct Reader {
    const char* log;
    uint8_t type;
    int answerCode;
    const char* queryFailText;
    const char* wrongAnswerText;
};

const Reader kSpeed = {"获取速度", 2, 0x42, nullptr, "error:get Speed!"};
const Reader kLabelType = {"获取纸张类型", 3, 0x43, nullptr, "error:get LabelType!"};
const Reader kDensity = {"获取浓度", 1, 0x41, "error:get Density!", "error:get Density!"};
const Reader kLanguage = {"获取语言类型", 6, -1, nullptr, nullptr};
const Reader kPowerOff = {"获取自动关机时间", 7, 0x47, nullptr, "error:get AutoShutDownTime!"};
const Reader kPower = {"获取电量", 10, 0x4A, nullptr, "error:get Power!"};

bool readByte(cPrinter& p, const Reader& r, int* out) {
    QV_LOG_INFO << gbkText(r.log);
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    if (!p.qvGetPrinterBasicInfo(r.type, reply)) {
        if (r.queryFailText) cPrinter::setPrintLastError(false, -1, r.queryFailText);
        return false;
    }
    if (r.answerCode >= 0 && reply[2] != r.answerCode) {
        // Another command's answer is no value: the caller must not read success.
        cPrinter::setPrintLastError(false, -1, r.wrongAnswerText);
        return false;
    }
    if (out) *out = reply[4];
    return true;
}

}  // namespace

bool cPrinterV3::setPrinterReset() { return SettingExchange::runSingle(*this, Rows::reset(), 1); }
bool cPrinterV3::setPrinterAutoShutDownTime(int time) { return SettingExchange::runRetry(*this, Rows::powerOff(), time); }
bool cPrinterV3::setPrinterLanguageType(int language) {
    return SettingExchange::runSingle(*this, Rows::language(), language);
}
bool cPrinterV3::setPrintLabelType(int type) { return SettingExchange::runRetry(*this, labelTypeRow(), type); }
bool cPrinterV3::setPrintSpeed(int speed) { return SettingExchange::runRetry(*this, speedRow(), speed); }
bool cPrinterV3::setPrintDensity(int density) { return SettingExchange::runRetry(*this, densityRow(), density); }
bool cPrinterV3::setPrintPaper(int paper) { return SettingExchange::runRetry(*this, paperRow(), paper); }

bool cPrinterV3::getPrintSpeed(int* speed) { return readByte(*this, kSpeed, speed); }
bool cPrinterV3::getPrintLabelType(int* type) { return readByte(*this, kLabelType, type); }
bool cPrinterV3::getPrintDensity(int* density) { return readByte(*this, kDensity, density); }
bool cPrinterV3::getPrinterLanguageType(int* language) { return readByte(*this, kLanguage, language); }
bool cPrinterV3::getPrinterAutoShutDownTime(int* time) { return readByte(*this, kPowerOff, time); }
bool cPrinterV3::getPower(int* level) { return readByte(*this, kPower, level); }
