// Settings and information exports: forward to the selected printer.
#include <algorithm>
#include <cctype>

#include <json/json.h>

#include "platform/Console.h"
#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"
#include "src/printer/PrinterInfoJson.h"

using namespace sdk;

namespace {

using IntGetter = bool (cPrinter::*)(int*);
using IntSetter = bool (cPrinter::*)(int);
using TextGetter = bool (cPrinter::*)(std::string*);

// On failure the getter's own record stands, so the client can read why. On success the record is
// cleared, unless successStore is false: then it stays as the getter left it. The out pointer is
// handed to the printer unchecked.
bool getValue(IntGetter op, int* out, bool successStore = true) {
    return withPrinter(true, {-1}, false, [&](cPrinter& p) {
        if (!(p.*op)(out)) return false;
        if (successStore) resetRecord();
        return true;
    });
}

// Keeps the setter's own code on a refusal, unlike startJob, which translates it into a record of
// the job.
bool setValue(IntSetter op, int value) {
    return withPrinter(true, {-1}, false, [&](cPrinter& p) {
        if (!(p.*op)(value)) return false;
        resetRecord();
        return true;
    });
}

// The defaults fit a plain text query; an export names only the options in which it differs.
struct TextOptions {
    bool successStore = true;
    bool upperCase = false;
    const char* failureLine = nullptr;  // console line on failure
};

// The result is a heap copy that the caller gives back with freeData, or null when there is no
// printer or the query fails. The return type is spelled out because nullptr and char* are
// different types, from which a lambda cannot deduce one.
char* getText(TextGetter op, TextOptions opt) {
    return withPrinter<char*>(true, {-1}, nullptr, [&](cPrinter& p) -> char* {
        std::string text;
        if (!(p.*op)(&text)) {
            if (opt.failureLine) platform::Console::line(opt.failureLine);
            return nullptr;
        }
        if (opt.successStore) resetRecord();
        // The lambda takes unsigned char because std::toupper is undefined for negative values,
        // which a plain char above 0x7F can be. A text "a4:0c" becomes "A4:0C"; digits and colons
        // stay.
        if (opt.upperCase)
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        return dupText(text);
    });
}

// Placeholder zeros, not readings: they give the caller well-formed JSON after a reconnection that
// followed a failed status read.
std::string fallbackStatusText() {
    Json::Value v;
    v["capStatus"] = 0;
    v["power"] = 0;
    return styledJson(v);
}

}  // namespace

extern "C" {

bool getPower(int* v) { return getValue(&cPrinter::getPower, v); }
bool getPrintDensity(int* v) { return getValue(&cPrinter::getPrintDensity, v); }
bool getPrintLabelType(int* v) { return getValue(&cPrinter::getPrintLabelType, v); }
bool getPrintMode(int* v) { return getValue(&cPrinter::getPrintMode, v); }
bool getPrintSpeed(int* v) { return getValue(&cPrinter::getPrintSpeed, v); }
bool getPrinterAutoShutDownTime(int* v) { return getValue(&cPrinter::getPrinterAutoShutDownTime, v); }
bool getPrinterLanguageType(int* v) { return getValue(&cPrinter::getPrinterLanguageType, v); }
// The record is not cleared on success here, so it keeps whatever the query itself left in it.
bool getPrinterType(int* v) { return getValue(&cPrinter::getPrinterType, v, false); }

char* getDensityScope(void) { return getText(&cPrinter::getDensityScope, {.successStore = false}); }
char* getSpeedScope(void) { return getText(&cPrinter::getSpeedScope, {.successStore = false}); }
char* getMacAddress(void) { return getText(&cPrinter::getMacAddress, {.upperCase = true}); }
char* getPrinterHardwareVersion(void) { return getText(&cPrinter::getPrinterHardwareVersion, {}); }
char* getPrinterSn(void) { return getText(&cPrinter::getPrinterSn, {}); }
char* getPrinterTagID(void) {
    return getText(&cPrinter::getPrinterTagID, {.failureLine = "get printer getPrinterTagID error!"});
}
char* getPrinterTimes(void) {
    return getText(&cPrinter::getPrinterTimes, {.failureLine = "get printer getPrinterTimes error!"});
}
char* getRfidPara(void) { return getText(&cPrinter::getRfidPara, {.failureLine = "get printer Rfid Parameter error!"}); }

// Does not go through getText, because the printer's method takes a reference instead of a pointer
// and a failure may need a record added.
char* getPrinterSoftwareVersion(void) {
    return withPrinter<char*>(true, {-1}, nullptr, [](cPrinter& p) -> char* {
        std::string v;
        if (!p.getSoftwareVersion(v)) {
            // An answer to another command fails the query without a record: the caller must
            // not read that failure as a success.
            if (LastError::code() == 0) LastError::set(false, -1, "error:get SoftwareVersion!");
            return nullptr;
        }
        resetRecord();
        return dupText(v);
    });
}

// Has three outcomes: the printer's report; the zero-filled text when the read failed but the
// reconnection worked; null when that failed too. A non-null result therefore does not prove that
// the status was read.
char* getPrinterHighLevelInfo(void) {
    return withPrinter<char*>(true, {23}, nullptr, [](cPrinter& p) -> char* {
        std::string report;
        if (p.getPrinterHighLevelInfo(&report)) return dupText(report);
        // Drops the record of the failed read, so that what the caller finds afterwards comes from
        // the reconnection.
        resetRecord();
        // The status read failed: the printer may have been replugged, so reconnect it.
        if (!p.connectPrinter(p.getConnectPrinter(), p.m_comPort)) return nullptr;
        return dupText(fallbackStatusText());
    });
}

bool setPrintDensity(int v) { return setValue(&cPrinter::setPrintDensity, v); }
bool setPrintLabelType(int v) { return setValue(&cPrinter::setPrintLabelType, v); }
bool setPrintPaper(int v) { return setValue(&cPrinter::setPrintPaper, v); }
bool setPrintSpeed(int v) { return setValue(&cPrinter::setPrintSpeed, v); }
bool setPrinterAutoShutDownTime(int v) { return setValue(&cPrinter::setPrinterAutoShutDownTime, v); }
bool setPrinterLanguageType(int v) { return setValue(&cPrinter::setPrinterLanguageType, v); }

// Every refusal is stored as -3, whatever code the setter left, so a client cannot tell a busy
// printer from an unsupported mode here. startJob calls the printer's method directly and still
// sees the original code.
bool setPrintMode(int v) {
    return withPrinter(true, {-1}, false, [&](cPrinter& p) {
        if (!p.setPrintMode(v)) {
            LastError::set(false, -3, "set print mode no support!");
            return false;
        }
        resetRecord();
        return true;
    });
}

bool setPrinterReset(void) {
    return withPrinter(true, {-1}, false, [](cPrinter& p) {
        if (!p.setPrinterReset()) return false;
        resetRecord();
        return true;
    });
}

// 8.0 is the answer without a printer, so the value alone does not show that a printer was asked.
float getPrinterDpi(void) {
    return withPrinter(true, {-1}, 8.0f, [](cPrinter& p) { return p.getPrinterDpi(); });
}

// Without a printer the answer is 0.
int getProtocolVersion(void) {
    return withPrinter(true, {23, kNotConnect}, 0, [](cPrinter& p) { return p.getProtocolVersion(); });
}

// False stands both for a printer without RFID support and for no printer at all; the last-error
// record has to tell them apart.
bool isSupportRfid(void) {
    return withPrinter(true, {-1}, false, [](cPrinter& p) { return p.isSupportRfid(); });
}

// The lambda returns true only to match the type of the false fallback; the result is dropped, so
// the client has just the last-error record to go by.
void resetPrinterStuts(void) {
    withPrinter(true, {-1}, false, [](cPrinter& p) {
        p.resetPrinterStuts();
        return true;
    });
}

}  // extern "C"
