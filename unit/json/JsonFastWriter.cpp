/*
 * Builds the text by recursive descent straight into the caller's string: write switches on the
 * value's type and calls itself for array elements and object members, while quoted emits strings
 * and member names. A false from any depth ends the whole walk and leaves partial text behind,
 * which only compact removes.
 */
#include "unit/json/JsonFastWriter.h"

#include <cstring>

namespace {

// Copies each run of plain characters with one append, so a long Base64 string costs a single
// copy. A character that needs an escape ends the run: a"b goes out as a, then \", then b.
bool quoted(const char* text, size_t length, std::string& out) {
    out += '"';
    const char* end = text + length;
    while (text != end) {
        const char* run = text;
        while (text != end && static_cast<unsigned char>(*text) >= 0x20 && static_cast<unsigned char>(*text) < 0x7F &&
               *text != '"' && *text != '\\')
            ++text;
        out.append(run, static_cast<size_t>(text - run));
        // A run that reached the end has no stopping character, and reading one would go past the
        // string.
        if (text == end) break;
        switch (*text++) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: return false;  // other controls, DEL and non-ASCII: jsoncpp's own escaping
        }
    }
    out += '"';
    return true;
}

bool write(const Json::Value& value, std::string& out) {
    switch (value.type()) {
    case Json::nullValue: out += "null"; return true;
    case Json::booleanValue: out += value.asBool() ? "true" : "false"; return true;
    case Json::intValue: out += std::to_string(value.asLargestInt()); return true;
    case Json::uintValue: out += std::to_string(value.asLargestUInt()); return true;
    // One real number at any depth makes the whole value decline.
    case Json::realValue: return false;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        if (!value.getString(&begin, &end)) return false;
        return quoted(begin, static_cast<size_t>(end - begin), out);
    }
    case Json::arrayValue: {
        out += '[';
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (i > 0) out += ',';
            if (!write(value[i], out)) return false;
        }
        out += ']';
        return true;
    }
    case Json::objectValue: {
        // Members in the order of the value's map, the order jsoncpp's writer uses.
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first) out += ',';
            first = false;
            const char* end = nullptr;
            const char* name = it.memberName(&end);
            if (name == nullptr || !quoted(name, static_cast<size_t>(end - name), out)) return false;
            out += ':';
            if (!write(*it, out)) return false;
        }
        out += '}';
        return true;
    }
    }
    return false;
}

}  // namespace

bool JsonFastWriter::compact(const Json::Value& value, std::string& out) {
    // out may already hold text, so a decline cuts back to this length instead of clearing. With
    // "kept" in out, [1.5] first appends the bracket, and the resize to 4 drops it.
    const size_t before = out.size();
    if (write(value, out)) return true;
    out.resize(before);
    return false;
}
