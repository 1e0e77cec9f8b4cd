#pragma once
#include <string>

#include <json/json.h>

namespace sdk {

// The compact reply document {"apiName", "resultAck": {"errorCode", "info", "result"}} with a
// line end, as the server writes its replies.
std::string makeJobResult(const std::string& apiName, int result, const std::string& info, int errorCode);

// A JSON string member's text into out (true); null leaves out alone (false); any other type
// gives the one-byte text 0xFE (false).
bool jsonToString(const Json::Value& value, std::string& out);

}  // namespace sdk
