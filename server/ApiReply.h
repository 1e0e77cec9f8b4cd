#pragma once
#include <json/json.h>

#include <string>

// The reply documents of the server: {"apiName", "resultAck": {"result", "errorCode", "info"}},
// written compactly (members in ascending key order, no white space, non-ASCII as \u escapes,
// a line feed at the end), and the helpers the request handlers share.
class ApiReply {
public:
    // Builds the reply with an integer result, logs it and returns its text.
    static std::string makeResult(const std::string& apiName, int result, const std::string& info, int errorCode);
    // The same for a resultAck the handler built itself (results of other types, extra members).
    static std::string makeResult(const std::string& apiName, Json::Value resultAck);
    // The document with a boolean result, not logged (the dispatcher's refusals, data transfer).
    static std::string makeBoolResult(const std::string& apiName, bool result, const std::string& info, int errorCode);
    // {"apiName": apiName, "resultAck": resultAck} as compact text (apiName made valid UTF-8).
    static std::string document(const std::string& apiName, Json::Value resultAck);
    // A resultAck {"result", "errorCode", "info"} (info made valid UTF-8).
    static Json::Value ack(Json::Value result, int errorCode, const std::string& info);
    // Null: false and *out unchanged. A whole number within the int range (also stored as an
    // unsigned or a real): true and stored. Anything else: false and *out = -2.
    static bool jsonToInt(const Json::Value& value, int* out);
    // Null: false and *out unchanged. A text: true and copied. Anything else: false and *out is
    // the one-byte text 0xFE.
    static bool jsonToString(const Json::Value& value, std::string* out);

    // Compact text with the trailing line feed; every text member is valid UTF-8 first.
    static std::string compact(const Json::Value& value);
    // The notification style: one member per line, tab indentation, a line feed at the end.
    static std::string styled(const Json::Value& value);
    // Text that is already UTF-8 is kept; the printers' and the server's GBK texts are converted;
    // anything else has its invalid bytes replaced by U+FFFD. JSON writers need valid UTF-8.
    static std::string toUtf8(const std::string& text);
    // Replaces every invalid UTF-8 sequence by U+FFFD.
    static std::string replaceInvalidUtf8(const std::string& text);
    // Strict parse (no comments, root object or array); false on any failure.
    static bool parse(const std::string& text, Json::Value& root);
    // The console line of a text that did not parse: "<file>-><function>====line:<n>, parse json error！".
    static void printParseError(const char* file, const std::string& function, int line);
};
