/*
 * Builds a JSON object in one growing string. Each adder writes its name through key(), then the
 * value, and returns the object so that calls chain. The closing brace is added only by str().
 */
#include "Napi/ImageResultJson.h"

#include <cstdio>

void ImageResultJson::key(const char* key) {
    // A body longer than its opening brace already holds a member, so a comma is due.
    if (m_body.size() > 1) m_body += ',';
    m_body += '"';
    m_body += key;
    m_body += "\":";
}

ImageResultJson& ImageResultJson::text(const char* name, const std::string& value) {
    key(name);
    m_body += '"';
    // Read as unsigned, UTF-8 bytes from 0x80 up are not mistaken for control characters.
    for (unsigned char c : value) {
        switch (c) {
        case '"': m_body += "\\\""; break;
        case '\\': m_body += "\\\\"; break;
        case '\b': m_body += "\\b"; break;
        case '\f': m_body += "\\f"; break;
        case '\n': m_body += "\\n"; break;
        case '\r': m_body += "\\r"; break;
        case '\t': m_body += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                m_body += escaped;
            } else {
                m_body += static_cast<char>(c);
            }
        }
    }
    m_body += '"';
    return *this;
}

ImageResultJson& ImageResultJson::integer(const char* name, long value) {
    key(name);
    m_body += std::to_string(value);
    return *this;
}

ImageResultJson& ImageResultJson::real(const char* name, double value) {
    key(name);
    char number[64];
    std::snprintf(number, sizeof number, "%f", value);
    m_body += number;
    return *this;
}
