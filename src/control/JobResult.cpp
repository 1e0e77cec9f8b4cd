/*
 * Builds and logs the JSON reply text, and reads string members so that null and a wrong type stay
 * distinguishable.
 */
#include "src/control/JobResult.h"

#include "unit/log/Log.h"

namespace sdk {

std::string makeJobResult(const std::string& apiName, int result, const std::string& info, int errorCode) {
    Json::Value root;
    root["apiName"] = apiName;
    root["resultAck"]["errorCode"] = errorCode;
    root["resultAck"]["info"] = info;
    root["resultAck"]["result"] = result;
    Json::FastWriter writer;
    std::string text = writer.write(root);
    QV_LOG_INFO << "make result: " << text;
    return text;
}

bool jsonToString(const Json::Value& value, std::string& out) {
    if (value.isNull()) return false;
    if (value.isString()) {
        out = value.asString();
        return true;
    }
    // 0xFE never occurs in valid UTF-8, so this mark cannot equal a proper text.
    out = std::string(1, static_cast<char>(0xFE));
    return false;
}

}  // namespace sdk
