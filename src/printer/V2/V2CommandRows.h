#pragma once
// The row types of the second generation's command tables: what each exchange result writes.
// The base's rows live beside its runner; a model class that answers a command its own way
// writes its own row and hands it to cPrinterV2::runRetry or runSingle.
#include <string>

#include "src/printer/V2/cPrinterV2.h"

namespace v2rows {

// Where a line goes: nowhere, the information or error log, or standard output.
enum class Sink { None, Info, Error, Stdout };
struct Line {
    Sink sink;
    const char* text;
    void write() const { write(text ? text : ""); }
    void write(const std::string& t) const;
};
constexpr Line none{Sink::None, nullptr};
constexpr Line info(const char* t) { return {Sink::Info, t}; }
constexpr Line error(const char* t) { return {Sink::Error, t}; }
constexpr Line out(const char* t) { return {Sink::Stdout, t}; }

// A record to write (no text: none).
struct Rec {
    int code;
    const char* text;
    bool any() const { return text != nullptr; }
    void write() const {
        if (text) cPrinter::setPrintLastError(false, code, text);
    }
};
constexpr Rec noRecord{0, nullptr};
constexpr Rec rec(int code, const char* text) { return {code, text}; }

}  // namespace v2rows

// One command of the single exchange: what each exchange result writes.
struct cPrinterV2::SingleCommand {
    uint8_t command;
    int timeoutMs;
    v2rows::Line refusedLine;  // result 1
    v2rows::Rec refusedRecord;
    v2rows::Rec timeoutRecord;  // result 2
    v2rows::Rec portRecord;     // result 4
    v2rows::Rec zeroRecord;     // status byte 0
};

// One command of the retried exchange.
struct cPrinterV2::RetryCommand {
    uint8_t command;
    int tries;
    int timeoutMs;
    bool pendingTest;
    v2rows::Line firstLine;
    v2rows::Line failLine;  // results 1 and 4
    v2rows::Rec failRecord;
    v2rows::Line timeoutLine;  // result 2, then the pause
    int timeoutPauseMs;
    v2rows::Line refuseLine;  // status byte 0, then the pause (or the record, which ends the call)
    int refusePauseMs;
    v2rows::Rec refuseRecord;
    v2rows::Line allowLine;
    int answerCommand;   // -1: any; another command is a try without a pause
    bool statusTest;     // false: any status is accepted
    bool acceptTwo;      // status 2 is accepted too (the handshake: generation 1 or 2)
    bool successRecord;  // accepted: {true, 0, "no error!"}
    bool noSupportRetries;
    v2rows::Rec finalRecord;
    v2rows::Line finalLine;
    // A status byte that ends the call at once with its own record (-1: none).
    int abortStatus = -1;
    v2rows::Rec abortRecord = v2rows::noRecord;
};
