#include "unit/json/StyledJson.h"

#include <json/writer.h>

std::string styledJson(const Json::Value& doc) {
    Json::StreamWriterBuilder builder;
    // Named, not left to the library's defaults: the bytes are what clients and tests compare.
    builder["indentation"] = "\t";
    builder["emitUTF8"] = false;
    return Json::writeString(builder, doc) + "\n";
}
