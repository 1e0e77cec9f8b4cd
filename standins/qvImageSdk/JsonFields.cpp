/*
 * Parses JSON text and reads typed members from it. parse accepts only an object at the root, so
 * the readers can look members up by key. They treat null as absent, then check the type, then
 * convert. Failures go through one helper that throws with the code the caller chose.
 */
#include "JsonFields.h"

#include <memory>

#include "ImageError.h"
#include "Units.h"
#include "unit/json/JsonFastReader.h"

namespace {

// Since this never returns, the lines after a failed check run only with a value of the right
// type.
[[noreturn]] void fail(int code, const std::string& text) { throw ImageError(static_cast<ImageCode>(code), text); }

}  // namespace

Json::Value JsonFields::parse(const std::string& text, const char* what, int code) {
    // Text the fast reader turns down is not yet an error: JsonCpp parses it again and has the
    // last word, and it also supplies the error text.
    if (Json::Value quick; JsonFastReader::read(text, quick)) {
        if (!quick.isObject()) fail(code, std::string(what) + " is not a JSON object");
        return quick;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors))
        fail(code, std::string(what) + " is not valid JSON: " + errors.substr(0, errors.find('\n')));
    if (!root.isObject()) fail(code, std::string(what) + " is not a JSON object");
    return root;
}

double JsonFields::number(const Json::Value& object, const char* key, double fallback, const std::string& where,
                          int code) {
    // Looking up a const object inserts nothing: a missing key yields a null value, so missing and
    // explicit null take the same path.
    const Json::Value& v = object[key];
    if (v.isNull()) return fallback;
    // Booleans get their own test, so true is refused instead of being read as 1.
    if (!v.isNumeric() || v.isBool()) fail(code, where + ": \"" + key + "\" is not a number");
    return v.asDouble();
}

int JsonFields::integer(const Json::Value& object, const char* key, int fallback, const std::string& where, int code) {
    const Json::Value& v = object[key];
    if (v.isNull()) return fallback;
    if (!v.isNumeric() || v.isBool()) fail(code, where + ": \"" + key + "\" is not a number");
    return Units::toInt(v.asDouble());
}

std::string JsonFields::text(const Json::Value& object, const char* key, const std::string& where, int code) {
    const Json::Value& v = object[key];
    if (v.isNull()) return {};
    if (!v.isString()) fail(code, where + ": \"" + key + "\" is not a text");
    return v.asString();
}

void JsonFields::four(const Json::Value& object, const char* key, int out[4], const std::string& where, int code) {
    const Json::Value& v = object[key];
    // Zeroed first, so short arrays and null elements need no further care: [5, null, 7] gives 5,
    // 0, 7, 0. Elements after the fourth are ignored without a type check.
    for (int i = 0; i < 4; ++i) out[i] = 0;
    if (v.isNull()) return;
    if (!v.isArray()) fail(code, where + ": \"" + key + "\" is not an array");
    for (Json::ArrayIndex i = 0; i < 4 && i < v.size(); ++i) {
        if (v[i].isNull()) continue;
        if (!v[i].isNumeric() || v[i].isBool()) fail(code, where + ": \"" + key + "\" holds a value that is not a number");
        out[i] = Units::toInt(v[i].asDouble());
    }
}
