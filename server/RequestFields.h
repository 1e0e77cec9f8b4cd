#pragma once
#include <json/json.h>

#include <optional>
#include <string>

#include "server/SdkApi.h"

// Small readers the request handlers share.
namespace RequestFields {

// A member as text: numbers and booleans in their JSON spelling, the empty text for null (or
// absent); nothing for an object or an array, which have no text form (the JSON library would
// throw).
inline std::optional<std::string> textOf(const Json::Value& v) {
    if (v.isNull()) return std::string();
    if (v.isObject() || v.isArray()) return std::nullopt;
    return v.asString();
}

// "parameter".key as text, empty where it has none.
inline std::string text(const Json::Value& root, const char* key) {
    if (!root.isObject() || !root["parameter"].isObject()) return {};
    return textOf(root["parameter"][key]).value_or(std::string());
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
