/*
 * Writes the SDK's trace and error lines through Yurnlog and raises its coded errors. SdkLog::bind
 * loads the log library and stores two of its functions; until then, or if loading fails, lines
 * are dropped and the SDK works on without a log. The log helpers format class, operation and
 * event into one line. The fail helpers first log such a line and then throw through raise.
 */
#include "core/SdkLog.h"

#include <cstdio>

#include "Yurnlog.h"
#include "core/Seams.h"
#include "platform/DynamicLibrary.h"

namespace bsdk {
namespace {

using InitFn = int (*)(const char*, const char*, LOG_HANDLE*);
using LineFn = int (*)(LOG_HANDLE, const char*, ...);

// Bound once at load, used from any of the library's calls (the library is used from one
// thread at a time; Yurnlog locks its own writes).
struct Binding {
    platform::DynamicLibrary library;
    LineFn trace = nullptr;
    LineFn error = nullptr;
    LOG_HANDLE handle = 0;
};

Binding& binding() {
    // Created at first use and deliberately not deleted; unbind releases the log library itself.
    static Binding* b = new Binding;  // outlives every static destructor that may still log
    return *b;
}

const char* const kExports[] = {"LOG_MODULE_INIT", "LOG_MODULE_DESTORY", "LOG_LEVEL",     "LOG_TRACE", "LOG_DEBUG",
                                "LOG_INFO",        "LOG_NOTICE",         "LOG_WARN",      "LOG_ERROR", "LOG_CRIT",
                                "LOG_FATAL",       "LOG_MSG_FLUSH",      "SourceInfo"};

std::string line(const char* cls, const char* op, const std::string& event) {
    // For example "ConnectionUSB: connect-----in."
    return std::string(cls) + ": " + op + "-----" + event;
}

}  // namespace

void SdkLog::bind(const std::string& folder) {
    Binding& b = binding();
    // A repeated bind keeps the first library and handle.
    if (b.library.loaded()) return;
    if (!b.library.load(folder + "Yurnlog.dll")) return;
    for (const char* name : kExports) {
        // A library that lacks one of the listed names is dropped whole, before any pointer is
        // stored, even though just three of them are fetched below.
        if (!b.library.symbol(name)) {
            b.library.unload();
            return;
        }
    }
    auto init = b.library.function<InitFn>("LOG_MODULE_INIT");
    b.trace = b.library.function<LineFn>("LOG_TRACE");
    b.error = b.library.function<LineFn>("LOG_ERROR");
    const std::string ini = folder + "LogConfig001.ini";
    if (init(ini.c_str(), "log_mode_simple", &b.handle) != 0) {
        std::printf("false \n");
        std::fflush(stdout);
    } else {
        trace("LOG_MODULE_INIT.");
    }
}

void SdkLog::unbind() {
    Binding& b = binding();
    // The pointers are cleared before the unload, so a line logged later is skipped instead of
    // jumping into unloaded code.
    b.trace = nullptr;
    b.error = nullptr;
    b.library.unload();
}

void SdkLog::trace(const std::string& text) {
    // The hook gets the line even when no log library is bound.
    seams::lineWritten(false, text.c_str());
    Binding& b = binding();
    // The text goes in as an argument, not as the format, so a percent sign in a name or path is
    // written as it is.
    if (b.trace) b.trace(b.handle, "%s", text.c_str());
}

void SdkLog::error(const std::string& text) {
    seams::lineWritten(true, text.c_str());
    Binding& b = binding();
    if (b.error) b.error(b.handle, "%s", text.c_str());
}

void logIn(const char* cls, const char* op) { SdkLog::trace(line(cls, op, "in.")); }
void logOut(const char* cls, const char* op) { SdkLog::trace(line(cls, op, "out.")); }
void logNote(const char* cls, const char* op, const char* text) { SdkLog::trace(line(cls, op, text)); }
void logError(const char* cls, const char* op, const std::string& reason) { SdkLog::error(line(cls, op, reason)); }

// Names the codes for the log; ExceptionSDK::what holds the texts for callers under the same
// numbers.
const char* codeName(uint32_t code) {
    static const char* const kNames[] = {"",
                                         "INVALID_HANDLE",
                                         "INVALID_PARAMETER",
                                         "COMMUNICATION_ERROR",
                                         "LOAD_DLL_ERROR",
                                         "CREATE_FILE_ERROR",
                                         "INVALID_FILE_PATH",
                                         "FILE_OPERATE_ERROR",
                                         "MEMORY_OPERATE_ERROR",
                                         "INVALID_BUFFER",
                                         "INSUFFICIENT_BUFFER",
                                         "UNSUPPORTED_OPERATION",
                                         "NO_PRINTER_FOUND",
                                         "PRINTER_NOT_INITIALIZED",
                                         "SDK_NOT_INITIALIZED",
                                         "SDK_VERSION_NOT_MATCH",
                                         "OBJECT_ALREADY_EXISTS",
                                         "INVALID_RETURN_DATA"};
    return code >= 1 && code <= 17 ? kNames[code] : "OTHER_ERRORS";
}

void raise(uint32_t code) {
    // The exception is a heap object thrown by pointer: a handler for ExceptionSDK& would not
    // match, and the one that finally handles it has to delete it.
    throw new ExceptionSDK(static_cast<ExceptionSDK::tagExceptionCommunicationValue>(code));
}

void fail(const char* cls, const char* op, const std::string& reason, uint32_t code) {
    // Logged first, since nothing after the throw runs. Calling raise directly gives the same
    // exception without a log line.
    logError(cls, op, reason);
    raise(code);
}

// The code's name serves as the reason: code 2 logs "INVALID_PARAMETER."
void failCode(const char* cls, const char* op, uint32_t code) { fail(cls, op, std::string(codeName(code)) + ".", code); }

}  // namespace bsdk
