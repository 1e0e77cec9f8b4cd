#pragma once
#include <string>

// The text the generating functions give JavaScript: a JSON object without blanks, keys in the
// order added. Texts are escaped as JSON (quote, backslash, control characters), so the result
// always parses; Base64 and other plain texts come out unchanged.
class ImageResultJson {
public:
    ImageResultJson& text(const char* key, const std::string& value);
    ImageResultJson& integer(const char* key, long value);
    ImageResultJson& real(const char* key, double value);  // "%f": six decimals
    std::string str() const { return m_body + "}"; }

private:
    void key(const char* key);
    std::string m_body = "{";
};
