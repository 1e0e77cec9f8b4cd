#pragma once
#include <json/json.h>

#include <string>

#include "server/SdkApi.h"

// Small readers the request handlers share.
namespace RequestFields {

// "parameter".key as text: empty when absent or null, and when it is an object or an array (no
// text form); numbers and booleans in their JSON spelling.
inline std::string text(const Json::Value& root, const char* key) {
    if (!root.isObject() || !root["parameter"].isObject()) return {};
    const Json::Value& v = root["parameter"][key];
    if (v.isNull() || v.isObject() || v.isArray()) return {};
    return v.asString();
}

// Job parameters that say nothing: null, or an object or array without members.
inline bool emptyValue(const Json::Value& v) { return v.isNull() || ((v.isObject() || v.isArray()) && v.empty()); }

// The code and text of the library's last-error record, read right after a failed call.
struct LibraryError {
    int code = -1;
    std::string text;
};

inline LibraryError lastError(const SdkApi& sdk, int missingCode = -1) {
    LibraryError e;
    e.code = missingCode;
    if (!sdk.getPrintLastError) return e;
    if (const PrintLastError* record = sdk.getPrintLastError()) {
        e.code = record->code;
        if (record->text) e.text = record->text;
    }
    return e;
}

}  // namespace RequestFields
