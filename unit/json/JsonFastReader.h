// Reads plain JSON texts at memory speed into jsoncpp values. A page's picture travels as one
// long Base64 string, which jsoncpp's own readers take character by character; this reader
// copies such strings in one go.
//
// It reads only the common form that every jsoncpp reader configuration of this project reads
// alike: an object or array root, no comments, no trailing commas or text, strict numbers, no
// surrogate or NUL escapes, moderate nesting. For anything else it declines, and the caller
// reads the text with its own jsoncpp reader, so results and error messages stay exactly theirs.
#pragma once

#include <json/value.h>

#include <string>

class JsonFastReader {
public:
    // Which jsoncpp reader's integer types to reproduce: Json::CharReaderBuilder gives
    // non-negative integers up to INT64_MAX the signed type, the older Json::Reader only those
    // up to INT_MAX.
    enum class Integers { Builder, Legacy };

    // True with `root` holding the value; false (root null) when the caller must read the text
    // itself. Pure function of its input; any thread.
    static bool read(const char* begin, const char* end, Json::Value& root, Integers integers = Integers::Builder);
    static bool read(const std::string& text, Json::Value& root, Integers integers = Integers::Builder) {
        return read(text.data(), text.data() + text.size(), root, integers);
    }
};
