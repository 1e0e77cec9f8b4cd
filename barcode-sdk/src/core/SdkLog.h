// The library's trace log through Yurnlog, and the one way it throws. Lines are
// "<Class>: <operation>-----<event>", trace level for in, out and notes, error level for the
// reason of a failure. Without Yurnlog nothing is written and everything else works the same.
#pragma once
#include <cstdint>
#include <string>

#include "valdric/ExceptionSDK.h"

namespace bsdk {

class SdkLog {
public:
    // Loads Yurnlog from folder, binds its exports and opens the module of "LogConfig001.ini"
    // (section "log_mode_simple"). Called once from the library's load hook.
    static void bind(const std::string& folder);
    // Frees the logging library (the module is not destroyed, as the maker's library does).
    static void unbind();
    static void trace(const std::string& line);
    static void error(const std::string& line);
};

// "cls: op-----in." and "cls: op-----out."
void logIn(const char* cls, const char* op);
void logOut(const char* cls, const char* op);
// "cls: op-----<text>" at trace level; text carries its own full stop.
void logNote(const char* cls, const char* op, const char* text);
// "cls: op-----<reason>" at error level.
void logError(const char* cls, const char* op, const std::string& reason);

// The name of a code as the error lines spell it ("INVALID_PARAMETER").
const char* codeName(uint32_t code);

// Throws a new ExceptionSDK with code (no line).
[[noreturn]] void raise(uint32_t code);
// Writes the error line "cls: op-----<reason>" and throws code.
[[noreturn]] void fail(const char* cls, const char* op, const std::string& reason, uint32_t code);
// Writes "cls: op-----<CODE NAME>." and throws code.
[[noreturn]] void failCode(const char* cls, const char* op, uint32_t code);

}  // namespace bsdk
