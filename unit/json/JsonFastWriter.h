// Writes jsoncpp values as compact text at memory speed, byte for byte what
// Json::StreamWriterBuilder writes with an empty indentation and emitUTF8 off. A page's picture
// is one long Base64 string that jsoncpp's writer streams through an ostringstream.
//
// It writes only values whose text is plain: objects, arrays, integers, booleans, null and
// strings of printable ASCII (with the usual escapes). For anything else (floating-point
// numbers, other characters) it declines, and the caller writes the value with jsoncpp.
#pragma once

#include <json/value.h>

#include <string>

class JsonFastWriter {
public:
    // True with the text appended to `out`; false (out unchanged) when the caller must write
    // the value itself. Any thread.
    static bool compact(const Json::Value& value, std::string& out);
};
