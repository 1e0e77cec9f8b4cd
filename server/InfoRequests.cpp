/*
 * Answers the client's questions about the printer's settings, identity and consumable. Each
 * simple request is a constant row naming a library getter and the shape of its answer; two shared
 * functions run the rows, one for getters that fill an integer and one for getters that return a
 * text. The consumable record has its own function, since its JSON is taken apart into separate
 * reply members. Failures take their code and text from the library's last-error record, and texts
 * that the library returns are given back to it once the reply's values have been built.
 */
#include "server/InfoRequests.h"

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
    // Points to a member of SdkApi, not to a function: the row stays constant and the getter is
    // looked up in the service's own SdkApi at each call.
    IntGetter call;
    const char* okText;  // null: the value
};

// What a text getter answers in "result" on success and on failure.
enum class OkResult { True, Text };
// The failure value differs by request, so a client that tests "result" sees false, the text
// "0.00" or the number -1.
enum class FailResult { False, ZeroVersion, MinusOne };

struct TextRequest {
    const char* apiName;
    TextGetter call;
    OkResult ok;
    const char* okInfo;  // null: the text
    FailResult fail;
};

// Call this right after the getter that failed and before any other library call, because it reads
// the library's last error at that moment.
Json::Value failure(cQvPrinterService& s, Json::Value result) {
    const RequestFields::LibraryError e = RequestFields::lastError(s.sdk());
    return ApiReply::ack(std::move(result), e.code, e.text);
}

std::string reply(const char* apiName, Json::Value resultAck) {
    return ApiReply::document(apiName, std::move(resultAck));
}

// The value goes into "result" in both shapes; only "info" differs. A value of 3 gives result 3
// and info "get power ok!" for getPower, but result 3 and info 3, as a number, for
// getPrintDensity.
std::string getInt(cQvPrinterService& s, const IntRequest& r) {
    int value = 0;
    // The getter's return value alone decides about failure; whatever it may have written to value
    // is then ignored and "result" is -1.
    if (!(s.sdk().*r.call)(&value)) return reply(r.apiName, failure(s, -1));
    Json::Value a;
    a["result"] = value;
    a["errorCode"] = 0;
    a["info"] = r.okText ? Json::Value(r.okText) : Json::Value(value);
    return reply(r.apiName, a);
}

Json::Value failValue(FailResult f) {
    switch (f) {
    case FailResult::False: return false;
    case FailResult::ZeroVersion: return "0.00";
    case FailResult::MinusOne: return -1;
    }
    // Reached only by a value outside the enumeration; it keeps the function returning on every
    // path.
    return -1;
}

// A null pointer is the failure sign; an empty text still counts as success. For a returned text
// "1-15", getDensityScope answers result true and info "1-15", while getPrinterSn would answer
// result "1-15" with its fixed info text.
std::string getText(cQvPrinterService& s, const TextRequest& r) {
    char* raw = (s.sdk().*r.call)();
    Json::Value a;
    if (!raw) {
        a = failure(s, failValue(r.fail));
    } else {
        // The printer's texts may be anything: the reply must stay valid JSON.
        const std::string text = ApiReply::toUtf8(raw);
        a["result"] = r.ok == OkResult::True ? Json::Value(true) : Json::Value(text);
        a["errorCode"] = 0;
        a["info"] = r.okInfo ? r.okInfo : text;
    }
    // Comes after the last use of raw: text is a copy of its own, so the reply does not depend on
    // the library's buffer. The null of a failed getter passes through here too.
    s.sdk().freeData(raw);
    return reply(r.apiName, a);
}

// Rows with a text answer it as "info"; rows with nullptr repeat the value there.
const IntRequest kPower{"getPower", &SdkApi::getPower, "get power ok!"};
const IntRequest kDensity{"getPrintDensity", &SdkApi::getPrintDensity, nullptr};
const IntRequest kLabelType{"getPrintLabelType", &SdkApi::getPrintLabelType, nullptr};
const IntRequest kMode{"getPrintMode", &SdkApi::getPrintMode, "getPrintMode ok!"};
const IntRequest kSpeed{"getPrintSpeed", &SdkApi::getPrintSpeed, "get speed ok!"};
const IntRequest kPowerOff{"getPrinterAutoShutDownTime", &SdkApi::getPrinterAutoShutDownTime,
                           "get auto shutdown time ok!"};
const IntRequest kLanguage{"getPrinterLanguageType", &SdkApi::getPrinterLanguageType, "get language type success!"};
const IntRequest kType{"getPrinterType", &SdkApi::getPrinterType, nullptr};

using O = OkResult;
using F = FailResult;
// These three put the printer's text in "info" and a plain true in "result"; the rows after them
// put the text in "result".
const TextRequest kDensityScope{"getDensityScope", &SdkApi::getDensityScope, O::True, nullptr, F::False};
const TextRequest kSpeedScope{"getSpeedScope", &SdkApi::getSpeedScope, O::True, nullptr, F::False};
const TextRequest kHighLevel{"getPrinterHighLevelInfo", &SdkApi::getPrinterHighLevelInfo, O::True, nullptr, F::False};
// With no fixed info text, the address appears in both "result" and "info".
const TextRequest kMac{"getMacAddress", &SdkApi::getMacAddress, O::Text, nullptr, F::False};
const TextRequest kSn{"getPrinterSn", &SdkApi::getPrinterSn, O::Text, "get sn success!", F::False};
const TextRequest kHardware{"getPrinterHardwareVersion", &SdkApi::getPrinterHardwareVersion, O::Text,
                            "get hardware version success!", F::ZeroVersion};
const TextRequest kSoftware{"getPrinterSoftwareVersion", &SdkApi::getPrinterSoftwareVersion, O::Text,
                            "get software version success!", F::ZeroVersion};
const TextRequest kTagId{"getPrinterTagID", &SdkApi::getPrinterTagID, O::Text, "get tag id success!", F::MinusOne};
const TextRequest kTimes{"getPrinterTimes", &SdkApi::getPrinterTimes, O::Text, "get printer time success!",
                         F::MinusOne};

// A member of the consumable record: a text, or "" when it is missing or of another type.
std::string textMember(const Json::Value& parameter, const char* key) {
    // Reading through a const reference adds no member: a missing key yields a null value, which
    // is no string and so ends as "".
    const Json::Value& v = parameter[key];
    return v.isString() ? ApiReply::toUtf8(v.asString()) : std::string();
}

// An integer member, or 0 when it is missing or not a whole number within the int range.
int intMember(const Json::Value& parameter, const char* key) {
    // A JSON 12.0 counts as whole and gives 12; 12.5, "12" as a text and 3000000000 all give 0.
    const Json::Value& v = parameter[key];
    return v.isInt() ? v.asInt() : 0;
}

}  // namespace

std::string InfoRequests::getPowerApi(cQvPrinterService& s) { return getInt(s, kPower); }
std::string InfoRequests::getPrintDensityApi(cQvPrinterService& s) { return getInt(s, kDensity); }
std::string InfoRequests::getPrintLabelTypeApi(cQvPrinterService& s) { return getInt(s, kLabelType); }
std::string InfoRequests::getPrintModeApi(cQvPrinterService& s) { return getInt(s, kMode); }
std::string InfoRequests::getPrintSpeedApi(cQvPrinterService& s) { return getInt(s, kSpeed); }
std::string InfoRequests::getPrinterAutoShutDownTimeApi(cQvPrinterService& s) { return getInt(s, kPowerOff); }
std::string InfoRequests::getPrinterLanguageTypeApi(cQvPrinterService& s) { return getInt(s, kLanguage); }
std::string InfoRequests::getPrinterTypeApi(cQvPrinterService& s) { return getInt(s, kType); }

std::string InfoRequests::getDensityScopeApi(cQvPrinterService& s) { return getText(s, kDensityScope); }
std::string InfoRequests::getSpeedScopeApi(cQvPrinterService& s) { return getText(s, kSpeedScope); }
std::string InfoRequests::getPrinterHighLevelInfoApi(cQvPrinterService& s) { return getText(s, kHighLevel); }
std::string InfoRequests::getMacAddressApi(cQvPrinterService& s) { return getText(s, kMac); }
std::string InfoRequests::getPrinterSnApi(cQvPrinterService& s) { return getText(s, kSn); }
std::string InfoRequests::getPrinterHardwareVersionApi(cQvPrinterService& s) { return getText(s, kHardware); }
std::string InfoRequests::getPrinterSoftwareVersionApi(cQvPrinterService& s) { return getText(s, kSoftware); }
std::string InfoRequests::getPrinterTagIDApi(cQvPrinterService& s) { return getText(s, kTagId); }
std::string InfoRequests::getPrinterTimesApi(cQvPrinterService& s) { return getText(s, kTimes); }

// Three outcomes share one exit, where the text is freed and the reply wrapped: no text from the
// library, a text that is no JSON object, and a record. In the first two the RFID members are left
// out of the reply altogether.
std::string InfoRequests::getConsumablesRfidInfoApi(cQvPrinterService& s) {
    constexpr const char* kName = "getConsumablesRfidInfo";
    char* raw = s.sdk().getRfidPara();
    Json::Value doc;
    Json::Value a;
    if (!raw) {
        a = failure(s, -1);
    } else if (!ApiReply::parse(raw, doc) || !doc.isObject()) {
        ApiReply::printParseError(__FILE__, "cQvPrinterService::getConsumablesRfidInfoApi", __LINE__);
        a = failure(s, -1);
    } else {
        // A "parameter" that is no object reads as an empty record.
        const Json::Value& p = doc["parameter"].isObject() ? doc["parameter"] : Json::Value::nullSingleton();
        // On an empty record the texts become "" and the numbers 0, and the request still
        // succeeds, so a client cannot tell a missing member from an empty or zero one.
        a["RFID_UUID"] = textMember(p, "UUID");
        a["RFID_BARCODE"] = textMember(p, "barcode");
        a["RFID_BATCH_SERIAL_NUMBER"] = textMember(p, "batchNumber");
        // The key must stay spelled as it is here: it is looked up literally, and another spelling
        // would read as 0.
        a["RFID_ALL_PAPER_METRES"] = intMember(p, "qestrictionNumber");
        a["RFID_USED_PAPER_METRES"] = intMember(p, "usedNumber");
        a["RFID_CONSUMABLES_TYPE"] = textMember(p, "paperType");
        // Success is the number 0 here, not true or the value as in the table-driven requests.
        a["result"] = 0;
        a["errorCode"] = 0;
        a["info"] = "get rfid information success!";
    }
    s.sdk().freeData(raw);
    return reply(kName, a);
}
