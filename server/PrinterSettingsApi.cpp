/*
 * Turns each settings request into one library call and its outcome into a reply. Most setters
 * share one path: a ValueSetter constant names the JSON key, the library function and the success
 * text, setValue checks the integer and makes the call, and outcome picks the success text or the
 * library's last error. Density adds a check of the service's imageSdkMode in front of that path,
 * paper builds its own reply, and reset and the log switches call the library directly.
 */
#include "server/PrinterSettingsApi.h"

#include <json/json.h>

#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

// The errorCode for a request turned down before the library is called; the result field beside it
// is -1, the same as for a library failure, so the code tells the two apart.
constexpr int kParameterError = -3;
constexpr const char* kParameterErrorText = "parameter error!";

using Setter = bool (*SdkApi::*)(int);

// One row per integer setting. The call field is a pointer to a data member of SdkApi that itself
// holds a function pointer, so the row can be a constant while the function is looked up in the
// service's SdkApi at the time of the call.
struct ValueSetter {
    const char* apiName;
    const char* key;
    Setter call;
    const char* okText;
};

const ValueSetter kDensity{.apiName = "setPrintDensity",
                           .key = "nDensity",
                           .call = &SdkApi::setPrintDensity,
                           .okText = "set density ok!"};
const ValueSetter kLabelType{.apiName = "setPrintLabelType",
                             .key = "nType",
                             .call = &SdkApi::setPrintLabelType,
                             .okText = "set print lable ok!"};
const ValueSetter kMode{.apiName = "setPrintMode",
                        .key = "nType",
                        .call = &SdkApi::setPrintMode,
                        .okText = "set print mode ok!"};
// setPrintPaperApi takes the key and success text from this row but makes the call itself, because
// its reply is put together differently from setValue's.
const ValueSetter kPaper{.apiName = "setPrintPaper",
                         .key = "nType",
                         .call = &SdkApi::setPrintPaper,
                         .okText = "set paper ok!"};
const ValueSetter kSpeed{.apiName = "setPrintSpeed",
                         .key = "nSpeed",
                         .call = &SdkApi::setPrintSpeed,
                         .okText = "set print speed ok!"};
const ValueSetter kPowerOff{.apiName = "setPrinterAutoShutDownTime",
                            .key = "nType",
                            .call = &SdkApi::setPrinterAutoShutDownTime,
                            .okText = "set shutdown time ok!"};
const ValueSetter kLanguage{.apiName = "setPrinterLanguageType",
                            .key = "nType",
                            .call = &SdkApi::setPrinterLanguageType,
                            .okText = "set printer language type ok!"};

// The request's integer parameter; false for a missing or null one, for one that is not a whole
// number within the int range (texts, booleans, fractions) and for a "parameter" that is no object.
bool intParameter(const std::string& request, const char* key, int& value, Json::Value* root = nullptr) {
    Json::Value doc;
    if (!ApiReply::parse(request, doc) || !doc.isObject()) return false;
    // Copied out before the parameter is checked, so the caller may find root filled even when the
    // result is false.
    if (root) *root = doc;
    const Json::Value& parameter = doc["parameter"];
    if (!parameter.isObject()) return false;
    // Through a const reference, a missing key reads as null; on a non-const value the same
    // operator would insert the key.
    const Json::Value& v = parameter[key];
    // isInt goes by value: 3 and 3.0 pass, while 3.5, "3", true and 2147483648 fail. Past this
    // test asInt cannot throw.
    if (v.isNull() || !v.isInt()) return false;
    value = v.asInt();
    return true;
}

// The library's outcome of a setter: 0 and the success text, or -1 with the last-error record.
Json::Value outcome(cQvPrinterService& s, bool ok, const char* okText) {
    // ok is already the result of the library call, made while the arguments were evaluated. The
    // last error is therefore read right after the call it describes, and only when that call
    // failed.
    if (ok) return ApiReply::ack(0, 0, okText);
    const RequestFields::LibraryError e = RequestFields::lastError(s.sdk());
    return ApiReply::ack(-1, e.code, e.text);
}

std::string setValue(cQvPrinterService& s, const ValueSetter& setter, const std::string& request) {
    int value = 0;
    // A bad parameter ends here, so the library is never called with the initial 0 in its place.
    if (!intParameter(request, setter.key, value))
        return ApiReply::document(setter.apiName, ApiReply::ack(-1, kParameterError, kParameterErrorText));
    // The .* picks the function pointer out of the SdkApi object, and the second pair of brackets
    // calls it. For kSpeed and a value of 4 this amounts to s.sdk().setPrintSpeed(4).
    return ApiReply::document(setter.apiName, outcome(s, (s.sdk().*setter.call)(value), setter.okText));
}

}  // namespace

std::string PrinterSettingsApi::setPrintDensityApi(cQvPrinterService& s, const std::string& request) {
    // The drawing board sets the density of its own pages; the client may not change it meanwhile.
    if (s.imageSdkMode) {
        // Tested before the request is parsed: while the mode is on, a malformed request gets this
        // refusal too, not the parameter error.
        QV_LOG_ERROR << "setPrintDensityApi-->result:No permission to set density";
        Json::Value root;
        root["resultAck"] = ApiReply::ack(-1, kParameterError, "No permission to set density!");
        return ApiReply::compact(root);
    }
    return setValue(s, kDensity, request);
}

std::string PrinterSettingsApi::setPrintLabelTypeApi(cQvPrinterService& s, const std::string& request) {
    return setValue(s, kLabelType, request);
}

std::string PrinterSettingsApi::setPrintModeApi(cQvPrinterService& s, const std::string& request) {
    return setValue(s, kMode, request);
}

std::string PrinterSettingsApi::setPrintSpeedApi(cQvPrinterService& s, const std::string& request) {
    return setValue(s, kSpeed, request);
}

std::string PrinterSettingsApi::setPrinterAutoShutDownTimeApi(cQvPrinterService& s, const std::string& request) {
    return setValue(s, kPowerOff, request);
}

std::string PrinterSettingsApi::setPrinterLanguageTypeApi(cQvPrinterService& s, const std::string& request) {
    return setValue(s, kLanguage, request);
}

// The reply carries the request's own "apiName" (which may hold more than the bare name), and
// only when the library is called.
std::string PrinterSettingsApi::setPrintPaperApi(cQvPrinterService& s, const std::string& request) {
    Json::Value doc;
    int value = 0;
    Json::Value root;
    if (!intParameter(request, kPaper.key, value, &doc)) {
        root["resultAck"] = ApiReply::ack(-1, kParameterError, kParameterErrorText);
        return ApiReply::compact(root);
    }
    const Json::Value& name = doc["apiName"];
    // An "apiName" that is missing or not a string is answered as an empty string; the printer
    // call below goes ahead all the same.
    root["apiName"] = name.isString() ? ApiReply::toUtf8(name.asString()) : std::string();
    root["resultAck"] = outcome(s, s.sdk().setPrintPaper(value), kPaper.okText);
    return ApiReply::compact(root);
}

std::string PrinterSettingsApi::setPrinterResetApi(cQvPrinterService& s) {
    return ApiReply::document("setPrinterReset", outcome(s, s.sdk().setPrinterReset(), "reset printer ok!"));
}

// The reply does not depend on the library call: it is the same success each time, with the result
// as the text "true" rather than a number.
std::string PrinterSettingsApi::setLogApi(cQvPrinterService& s) {
    s.sdk().setPrintLog();
    Json::Value a;
    a["result"] = "true";
    a["errorCode"] = 0;
    return ApiReply::document("setLog", a);
}

std::string PrinterSettingsApi::enableConsoleAllLogApi(cQvPrinterService& s, const std::string& request) {
    constexpr const char* kName = "enableConsoleAllLogApi";
    int value = 0;
    if (!intParameter(request, "isEnable", value))
        return ApiReply::document(kName, ApiReply::ack(-1, kParameterError, kParameterErrorText));
    // Any non-zero number switches the log on, so 1, 2 and -1 all answer "Open" and 0 answers
    // "Close". A JSON true or false does not get this far, since intParameter accepts numbers
    // only.
    const bool enable = value != 0;
    s.sdk().enableConsoleAllLog(enable);
    return ApiReply::document(kName, ApiReply::ack(0, 0, enable ? "Open" : "Close"));
}
