#pragma once
#include <string>

#include <json/json.h>

// Reading members of the label and job JSON. A missing or null member gives the fallback; a
// member of the wrong type is an error that names it (ImageError with the given code).
class JsonFields {
public:
    static Json::Value parse(const std::string& text, const char* what, int code);
    static double number(const Json::Value& object, const char* key, double fallback, const std::string& where, int code);
    static int integer(const Json::Value& object, const char* key, int fallback, const std::string& where, int code);
    static std::string text(const Json::Value& object, const char* key, const std::string& where, int code);
    // Four integers of an array member (missing elements 0); a missing member gives zeros.
    static void four(const Json::Value& object, const char* key, int out[4], const std::string& where, int code);
};
