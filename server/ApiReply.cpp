/*
 * Builds the server's JSON replies and reads its requests. A reply is put together in steps: the
 * result, error code and info become an acknowledgement object, which is wrapped with the API name
 * and written as one compact line. Names and infos are turned into UTF-8 on the way. Both writing
 * and parsing try a fast routine first and fall back to the general JSON library when it declines.
 */
#include "server/ApiReply.h"

#include <memory>
#include <sstream>

#include "platform/Console.h"
#include "platform/TextCodec.h"
#include "unit/json/JsonFastReader.h"
#include "unit/json/JsonFastWriter.h"
#include "unit/json/StyledJson.h"
#include "unit/log/Log.h"

namespace {

std::string write(const Json::Value& value, const char* indentation) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = indentation;
    builder["emitUTF8"] = false;
    std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
    std::ostringstream out;
    writer->write(value, &out);
    // The fast path in compact adds the same newline, so replies end alike whichever writer made
    // them.
    out << '\n';
    return out.str();
}

}  // namespace

std::string ApiReply::replaceInvalidUtf8(const std::string& text) {
    return platform::TextCodec::replaceInvalidUtf8(text);
}

// Goes through the overload below, which logs the reply; makeBoolResult builds the same shape
// without logging it.
std::string ApiReply::makeResult(const std::string& apiName, int result, const std::string& info, int errorCode) {
    return makeResult(apiName, ack(result, errorCode, info));
}

std::string ApiReply::makeResult(const std::string& apiName, Json::Value resultAck) {
    std::string text = document(apiName, std::move(resultAck));
    QV_LOG_INFO << "make result: " << text;
    return text;
}

std::string ApiReply::makeBoolResult(const std::string& apiName, bool result, const std::string& info, int errorCode) {
    return document(apiName, ack(result, errorCode, info));
}

// False has two meanings, told apart by *out: null leaves it untouched, and a value of the wrong
// kind sets it to -2.
bool ApiReply::jsonToInt(const Json::Value& value, int* out) {
    if (value.isNull()) return false;
    // isInt also holds for unsigned and real values that are whole numbers within the int range.
    if (!value.isInt()) {
        *out = -2;
        return false;
    }
    *out = value.asInt();
    return true;
}

// Works like jsonToInt, but marks a wrong kind with the single byte FE, which cannot occur in
// valid UTF-8.
bool ApiReply::jsonToString(const Json::Value& value, std::string* out) {
    if (value.isNull()) return false;
    if (!value.isString()) {
        *out = std::string(1, '\xFE');
        return false;
    }
    *out = value.asString();
    return true;
}

std::string ApiReply::compact(const Json::Value& value) {
    std::string text;
    if (JsonFastWriter::compact(value, text)) return text += '\n';
    // Starts from the value again, so anything the fast writer left in text is dropped.
    return write(value, "");
}

std::string ApiReply::styled(const Json::Value& value) { return styledJson(value); }

std::string ApiReply::toUtf8(const std::string& text) {
    // UTF-8 has to be tested first, because many UTF-8 byte sequences also decode as GBK and would
    // come out as other characters.
    if (platform::TextCodec::isValidUtf8(text)) return text;
    if (auto converted = platform::TextCodec::gbkToUtf8(text)) return *converted;
    return replaceInvalidUtf8(text);
}

bool ApiReply::parse(const std::string& text, Json::Value& root) {
    if (JsonFastReader::read(text, root)) return true;
    Json::CharReaderBuilder builder;
    // The strictness the requests were always read with: no comments, an object or array root;
    // trailing text and repeated keys are tolerated.
    builder["allowComments"] = false;
    builder["strictRoot"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The JSON library reports some input, such as nesting that is too deep, by throwing; callers
    // see false for that as well.
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return false;
    } catch (const std::exception&) {
        return false;
    }
    return root.isObject() || root.isArray();
}

void ApiReply::printParseError(const char* file, const std::string& function, int line) {
    platform::Console::line(std::string(file) + "->" + function + "====line:" + std::to_string(line) +
                            ", parse json error\xEF\xBC\x81");
}

std::string ApiReply::document(const std::string& apiName, Json::Value resultAck) {
    Json::Value root;
    root["apiName"] = toUtf8(apiName);
    root["resultAck"] = std::move(resultAck);
    return compact(root);
}

Json::Value ApiReply::ack(Json::Value result, int errorCode, const std::string& info) {
    Json::Value a;
    a["result"] = std::move(result);
    a["errorCode"] = errorCode;
    a["info"] = toUtf8(info);
    return a;
}
