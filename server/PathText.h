#pragma once
#include <string>

// Two text routines of the request handlers.
class PathText {
public:
    static constexpr size_t kMaxPathBytes = 1023;

    // Turns a path a client sent, with %XX escapes (a percent sign, optional white space, one or
    // two hex digits) into the text form the file functions take (UTF-8; invalid sequences become
    // U+FFFD). Returns 0 and stores the path; returns -1 and leaves result empty when the decoded
    // path would not fit kMaxPathBytes or holds a NUL: a cut path would name another file.
    static int decodeUtf8Path(const std::string& source, std::string& result);
    // Replaces every occurrence of pattern, searching again from the start each time, and returns
    // the text. A replacement that contains the pattern (or an empty pattern) is applied once per
    // occurrence instead of looping forever.
    static std::string& replaceAll(std::string& text, const std::string& pattern, const std::string& replacement);
};
