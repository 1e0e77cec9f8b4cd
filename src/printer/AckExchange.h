#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class cPrinter;

// The acknowledged command of every generation: one frame tried until the printer accepts it
// (status byte 1), each result writing what its generation's row says. A generation keeps its
// own rows; where generations react differently (to a no-support answer, an answer without a
// status byte, a refusal) that is a field of the row. Caller's thread; every try is one exchange
// under the printer's exchange lock, taken by the exchange itself and never held across a pause.
class AckExchange {
public:
    // Where a line goes: nowhere, the information or error log, or standard output.
    enum class Sink { None, Info, Error, Stdout };
    struct Line {
        Sink sink;
        const char* text;
        void write() const { write(text ? text : ""); }
        void write(const std::string& t) const;
    };
    // A last-error record to write (no text: none).
    struct Record {
        int code;
        const char* text;
        bool any() const { return text != nullptr; }
        void write() const;
    };

    static constexpr Line kNone{Sink::None, nullptr};
    static constexpr Record kNoRecord{0, nullptr};

    // A row names what differs from these defaults.
    struct Row {
        uint8_t command;
        int tries;
        int timeoutMs;             // port time-out of each try
        bool pendingTest = true;   // a pending last error ends the command before each try
        Line firstLine = kNone;    // before the first try
        Line failLine = kNone;     // results 1 and 4 (the exchange refused or the port failed)
        Record failRecord = kNoRecord;
        Line timeoutLine = kNone;  // result 2 (no complete answer), then the pause
        int timeoutPauseMs = 0;
        Line refuseLine = kNone;   // status byte 0, then the record (which ends the call) or the pause
        int refusePauseMs = 0;
        Record refuseRecord = kNoRecord;
        Line allowLine = kNone;    // accepted
        bool statusTest = true;    // false: any status is accepted
        bool acceptTwo = false;    // status 2 is accepted too (the handshake: generation 1 or 2)
        bool successRecord = false;     // accepted: {true, 0, "no error!"}
        // The no-support answer costs a try, like an answer that is neither a refusal nor an
        // acceptance (a command that takes only answers of its own code, which that frame does
        // not carry, or one to which that frame says neither). Else its data byte is judged as
        // the status byte, as any answer's is.
        bool noSupportRetries = false;
        Record finalRecord = kNoRecord;  // after the last try
        Line finalLine = kNone;
        // A status byte that ends the call at once with its own record (-1: none).
        int abortStatus = -1;
        Record abortRecord = kNoRecord;
        // An answer without a data byte has no status byte: it counts as no answer. False: byte 4
        // is judged whatever the answer's length.
        bool statusNeedsData = true;
        // A wake byte (0x03) goes before the frame.
        bool wakeFirst = false;
    };

    // Runs the row with data. reply: the caller's buffer (cPrinter::kReplyBufferSize bytes, not
    // cleared between tries) or null for a fresh one per try; firstLine replaces the row's first
    // line's text. Blocks for the tries and their pauses.
    static bool run(cPrinter& printer, const Row& row, const std::vector<uint8_t>& data,
                    unsigned char* reply = nullptr, const std::string* firstLine = nullptr);
    // An answer (result 0) without a data byte turned into result 2; any other result as it is.
    static int withStatus(int result, const unsigned char* reply, size_t capacity);
};

// Short forms for writing rows.
namespace ack {
using Line = AckExchange::Line;
using Record = AckExchange::Record;
using Sink = AckExchange::Sink;
constexpr Line none = AckExchange::kNone;
constexpr Line info(const char* t) { return {Sink::Info, t}; }
constexpr Line error(const char* t) { return {Sink::Error, t}; }
constexpr Line out(const char* t) { return {Sink::Stdout, t}; }
// The line of a text that may be null (nothing written).
constexpr Line infoOrNone(const char* t) { return t ? info(t) : none; }
constexpr Record noRecord = AckExchange::kNoRecord;
constexpr Record rec(int code, const char* text) { return {code, text}; }
}  // namespace ack
