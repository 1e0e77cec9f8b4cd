/*
 * Answers the requests that read one value from the printer library, turning each library result
 * into a JSON reply text. Small constant tables describe how a request's reply is worded, and two
 * shared routines, one for integers and one for texts, carry out the library call and build the
 * reply from a table row. A failed call takes its error code and text from the library's
 * last-error record. The consumable reader stands apart: it parses the JSON text the library
 * returns and copies selected members into the reply. The code here keeps no mutable state of its
 * own; the service passed in supplies the library.
 */
#include "server/PrinterInfoApi.h"

#include <json/json.h>

#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"

namespace {

using IntGetter = bool (*SdkApi::*)(int*);
using TextGetter = char* (*SdkApi::*)();

// What an integer getter answers in "info" on success: a fixed text, or the value itself.
struct IntRequest {
    const char* apiName;
    // Points at a member of SdkApi that itself holds a function pointer. It is resolved through
    // s.sdk() at each call, so the constant tables hold no library address.
    IntGetter call;
    const char* okText;  // null: the value
};

// What a text getter answers in "result" on success and on failure.
enum class OkResult { True, Text };
// The failure value need not have the type of the success value: a getter that answers with text
// may fail with false, the text "0.00" or the number -1.
enum class FailResult { False, ZeroVersion, MinusOne };

struct TextRequest {
    const char* apiName;
    TextGetter call;
    // With True the text reaches the client only through "info", so such a row needs a null okInfo
    // or the text is lost.
    OkResult ok;
    const char* okInfo;  // null: the text
    FailResult fail;
};

// Reads the last-error record, so it runs after the failed call; the text readers call it before
// they hand the buffer back with freeData.
Json::Value failure(cQvPrinterService& s, Json::Value result) {
    const RequestFields::LibraryError e = RequestFields::lastError(s.sdk());
    return ApiReply::ack(std::move(result), e.code, e.text);
}

std::string getInt(cQvPrinterService& s, const IntRequest& r) {
    int value = 0;
    // A false return discards whatever was written to value: the reply then carries -1 and the
    // library's error.
    if (!(s.sdk().*r.call)(&value)) return ApiReply::document(r.apiName, failure(s, -1));
    Json::Value a;
    a["result"] = value;
    a["errorCode"] = 0;
    // Both branches are wrapped because a text and an int have no common type. A power of 80 gives
    // result 80 with info "get power ok!"; a density of 8 gives the number 8 in both.
    a["info"] = r.okText ? Json::Value(r.okText) : Json::Value(value);
    return ApiReply::document(r.apiName, a);
}

Json::Value failValue(FailResult f) {
    switch (f) {
    case FailResult::False: return false;
    case FailResult::ZeroVersion: return "0.00";
    case FailResult::MinusOne: return -1;
    }
    // Reached only by a value outside the enumerators; it keeps every path returning a result.
    return -1;
}

// A null pointer from the library is the failure sign; an empty text counts as success.
std::string getText(cQvPrinterService& s, const TextRequest& r) {
    char* raw = (s.sdk().*r.call)();
    Json::Value a;
    if (!raw) {
        a = failure(s, failValue(r.fail));
    } else {
        // The printer's texts may be anything: the reply must stay valid JSON.
        const std::string text = ApiReply::toUtf8(raw);
        // A serial number "A1" gives result "A1" and info "get sn success!"; a density scope gives
        // result true and the text itself in info.
        a["result"] = r.ok == OkResult::True ? Json::Value(true) : Json::Value(text);
        a["errorCode"] = 0;
        a["info"] = r.okInfo ? r.okInfo : text;
    }
    // Runs on both paths, so freeData is also handed the null of a failed call. The reply holds
    // its own copy of the text by now.
    s.sdk().freeData(raw);
    return ApiReply::document(r.apiName, a);
}

// Designated initializers must follow the order in which the struct declares its fields. A null
// okText puts the number itself in "info".
const IntRequest kPower{.apiName = "getPower", .call = &SdkApi::getPower, .okText = "get power ok!"};
const IntRequest kDensity{.apiName = "getPrintDensity", .call = &SdkApi::getPrintDensity, .okText = nullptr};
const IntRequest kLabelType{.apiName = "getPrintLabelType", .call = &SdkApi::getPrintLabelType, .okText = nullptr};
const IntRequest kMode{.apiName = "getPrintMode", .call = &SdkApi::getPrintMode, .okText = "getPrintMode ok!"};
const IntRequest kSpeed{.apiName = "getPrintSpeed", .call = &SdkApi::getPrintSpeed, .okText = "get speed ok!"};
const IntRequest kPowerOff{.apiName = "getPrinterAutoShutDownTime",
                           .call = &SdkApi::getPrinterAutoShutDownTime,
                           .okText = "get auto shutdown time ok!"};
const IntRequest kLanguage{.apiName = "getPrinterLanguageType",
                           .call = &SdkApi::getPrinterLanguageType,
                           .okText = "get language type success!"};
const IntRequest kType{.apiName = "getPrinterType", .call = &SdkApi::getPrinterType, .okText = nullptr};

using O = OkResult;
using F = FailResult;
const TextRequest kDensityScope{.apiName = "getDensityScope",
                                .call = &SdkApi::getDensityScope,
                                .ok = O::True,
                                .okInfo = nullptr,
                                .fail = F::False};
const TextRequest kSpeedScope{.apiName = "getSpeedScope",
                              .call = &SdkApi::getSpeedScope,
                              .ok = O::True,
                              .okInfo = nullptr,
                              .fail = F::False};
// okInfo has to stay null: the heartbeat parses "info" as the status report, and a fixed text
// would replace it.
const TextRequest kHighLevel{.apiName = "getPrinterHighLevelInfo",
                             .call = &SdkApi::getPrinterHighLevelInfo,
                             .ok = O::True,
                             .okInfo = nullptr,
                             .fail = F::False};
const TextRequest kMac{.apiName = "getMacAddress",
                       .call = &SdkApi::getMacAddress,
                       .ok = O::Text,
                       .okInfo = nullptr,
                       .fail = F::False};
const TextRequest kSn{.apiName = "getPrinterSn",
                      .call = &SdkApi::getPrinterSn,
                      .ok = O::Text,
                      .okInfo = "get sn success!",
                      .fail = F::False};
// On failure the result is the text "0.00", so a client tells it from a real version by errorCode
// and info.
const TextRequest kHardware{.apiName = "getPrinterHardwareVersion",
                            .call = &SdkApi::getPrinterHardwareVersion,
                            .ok = O::Text,
                            .okInfo = "get hardware version success!",
                            .fail = F::ZeroVersion};
const TextRequest kSoftware{.apiName = "getPrinterSoftwareVersion",
                            .call = &SdkApi::getPrinterSoftwareVersion,
                            .ok = O::Text,
                            .okInfo = "get software version success!",
                            .fail = F::ZeroVersion};
// Success gives a text and failure the number -1, so the JSON type of "result" differs between the
// two.
const TextRequest kTagId{.apiName = "getPrinterTagID",
                         .call = &SdkApi::getPrinterTagID,
                         .ok = O::Text,
                         .okInfo = "get tag id success!",
                         .fail = F::MinusOne};
const TextRequest kTimes{.apiName = "getPrinterTimes",
                         .call = &SdkApi::getPrinterTimes,
                         .ok = O::Text,
                         .okInfo = "get printer time success!",
                         .fail = F::MinusOne};

// A member of the consumable record: a text, or "" when it is missing or of another type.
std::string textMember(const Json::Value& parameter, const char* key) {
    // On a const value, jsoncpp's lookup returns the shared null value for a missing key and
    // inserts nothing; a null record works the same way.
    const Json::Value& v = parameter[key];
    return v.isString() ? ApiReply::toUtf8(v.asString()) : std::string();
}

// An integer member, or 0 when it is missing or not a whole number within the int range.
int intMember(const Json::Value& parameter, const char* key) {
    const Json::Value& v = parameter[key];
    // isInt looks at the value, not only the stored type: 12 and 12.0 give 12, while 12.5 and the
    // text "12" give 0.
    return v.isInt() ? v.asInt() : 0;
}

}  // namespace

std::string PrinterInfoApi::getPowerApi(cQvPrinterService& s) { return getInt(s, kPower); }
std::string PrinterInfoApi::getPrintDensityApi(cQvPrinterService& s) { return getInt(s, kDensity); }
std::string PrinterInfoApi::getPrintLabelTypeApi(cQvPrinterService& s) { return getInt(s, kLabelType); }
std::string PrinterInfoApi::getPrintModeApi(cQvPrinterService& s) { return getInt(s, kMode); }
std::string PrinterInfoApi::getPrintSpeedApi(cQvPrinterService& s) { return getInt(s, kSpeed); }
std::string PrinterInfoApi::getPrinterAutoShutDownTimeApi(cQvPrinterService& s) { return getInt(s, kPowerOff); }
std::string PrinterInfoApi::getPrinterLanguageTypeApi(cQvPrinterService& s) { return getInt(s, kLanguage); }
std::string PrinterInfoApi::getPrinterTypeApi(cQvPrinterService& s) { return getInt(s, kType); }

std::string PrinterInfoApi::getDensityScopeApi(cQvPrinterService& s) { return getText(s, kDensityScope); }
std::string PrinterInfoApi::getSpeedScopeApi(cQvPrinterService& s) { return getText(s, kSpeedScope); }
std::string PrinterInfoApi::getPrinterHighLevelInfoApi(cQvPrinterService& s) { return getText(s, kHighLevel); }
std::string PrinterInfoApi::getMacAddressApi(cQvPrinterService& s) { return getText(s, kMac); }
std::string PrinterInfoApi::getPrinterSnApi(cQvPrinterService& s) { return getText(s, kSn); }
std::string PrinterInfoApi::getPrinterHardwareVersionApi(cQvPrinterService& s) { return getText(s, kHardware); }
std::string PrinterInfoApi::getPrinterSoftwareVersionApi(cQvPrinterService& s) { return getText(s, kSoftware); }
std::string PrinterInfoApi::getPrinterTagIDApi(cQvPrinterService& s) { return getText(s, kTagId); }
std::string PrinterInfoApi::getPrinterTimesApi(cQvPrinterService& s) { return getText(s, kTimes); }

std::string PrinterInfoApi::getConsumablesRfidInfoApi(cQvPrinterService& s) {
    constexpr const char* kName = "getConsumablesRfidInfo";
    char* raw = s.sdk().getRfidPara();
    Json::Value doc;
    Json::Value a;
    if (!raw) {
        a = failure(s, -1);
    } else if (!ApiReply::parse(raw, doc) || !doc.isObject()) {
        // Valid JSON that is not an object, such as an array, ends here too, because the lookup by
        // name below needs an object.
        ApiReply::printParseError(__FILE__, "cQvPrinterService::getConsumablesRfidInfoApi", __LINE__);
        a = failure(s, -1);
    } else {
        // A "parameter" that is no object reads as an empty record.
        const Json::Value& p = doc["parameter"].isObject() ? doc["parameter"] : Json::Value::nullSingleton();
        // A missing member does not fail the request: an empty record still gives result 0, with
        // empty texts and zero metres.
        a["RFID_UUID"] = textMember(p, "UUID");
        a["RFID_BARCODE"] = textMember(p, "barcode");
        a["RFID_BATCH_SERIAL_NUMBER"] = textMember(p, "batchNumber");
        // The key must match the record's spelling exactly; a key that is not found reads as 0
        // without any error.
        a["RFID_ALL_PAPER_METRES"] = intMember(p, "qestrictionNumber");
        a["RFID_USED_PAPER_METRES"] = intMember(p, "usedNumber");
        a["RFID_CONSUMABLES_TYPE"] = textMember(p, "paperType");
        a["result"] = 0;
        a["errorCode"] = 0;
        a["info"] = "get rfid information success!";
    }
    // Shared by all three outcomes and placed after the last use of raw, which the parse above
    // still reads.
    s.sdk().freeData(raw);
    return ApiReply::document(kName, a);
}
