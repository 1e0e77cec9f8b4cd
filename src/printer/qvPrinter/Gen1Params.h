#pragma once
#include <atomic>
#include <cstdint>

#include "src/printer/AckExchange.h"
#include "src/printer/SettingExchange.h"

// The rows that set one first-generation printer class apart: its acknowledged commands, its
// settings and getters, and the numbers of its page pipeline. Each class keeps one Gen1Params
// (and its own Gen1JobFlags) in its own folder; the command layer and the pipeline of
// CqvPrinter read them.
namespace gen1 {

// Where a line goes: the log (error level) or the process's standard output.
enum class Sink { Log, Stdout };

// The process-wide job flags of one printer family. A stop, a pause or a job start reaches only
// the jobs of its own family; every object of the family shares the set. Written by atomic
// exchange, read plainly, from any thread.
struct JobFlags {
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> printing{false};
    std::atomic<bool> jobStarted{false};
};

// One acknowledged command: its frame, tries, waits, log texts and what its last try records.
// AckExchange runs it as row() gives it.
struct AckCommand {
    const char* name;
    uint8_t command;
    int tries;
    bool pendingTest;      // a pending last error ends the command before each try
    int timeoutWaitMs;     // after a try without a complete answer
    int refuseWaitMs;      // after status byte 0 (when the refusal is retried)
    const char* timeoutLog;
    const char* refuseLog;
    const char* allowLog;
    bool refusalIsBusy;    // status 0 ends the call with {false, 9, "printer busy!"}
    const char* finalText;
    Sink finalSink;
    const char* finalLine;
    int timeoutMs = 50;    // port time-out of each try
    const char* startLog = nullptr;  // info line before the first try
    // Status 0x0D ends the command: an RFID tag lies under the head but no EPC was written.
    bool tagWithoutEpcStatus = false;

    AckExchange::Row row() const;
};

// The settings are the shared setting rows, run by SettingExchange.
using RetrySetting = SettingExchange::RetrySetting;
using SingleSetting = SettingExchange::SingleSetting;

// Which firmware versions a getter refuses before asking.
enum class Gate { None, Below401, MajorOne };

// One basic-info getter: its info type, the answer code it needs (-1: any) and what it records
// when the answer is not its own.
struct BasicGetter {
    const char* log;
    Gate gate;
    const char* gateText;
    uint8_t infoType;
    int answerCode;
    // Recorded when the query fails ({false, -1, text}); null: the query's own record stays.
    const char* queryFailText;
    // Recorded when an answer of another command arrives.
    const char* wrongAnswerText;
};

// The info lines of a stop: at its start, refused, done, and given up with the page still printing.
struct StopLines {
    const char* begin;
    const char* refused;
    const char* done;
    const char* timedOut;
};

// The line a page pipeline writes once a copy is counted.
enum class PageDoneLine { None, CopyInfo, M5QError };

// The command layer and page pipeline numbers of one class.
struct Params {
    JobFlags* flags;
    AckCommand printAllTime, pagePrint, pageSize, pageTerminal, printTerminal;
    const char* pageSizeLog;   // info line before the page size: text then the height
    const char* pageWidthLog;  // null: the page size carries the height alone; else its width too
    int pauseTimeoutMs;        // each try of the pause question (0x86)
    int blankWindowTimeoutMs;  // write time-out of a blank run that ends a 200-row window
    int blankWindowReads;      // reads of the printer's word after it
    int blankWindowReadPauseMs;
    int dataWindowTimeoutMs;   // the same for a bitmap row
    int statusTries, statusTimeoutMs;
    const char* statusExhaustedText;  // recorded as {false, -1, text} after the last try; null: none
    int updateStartTimeoutMs;
    int updateRefuseCode;
    const char* versionFormatText;  // a version text the start command cannot carry
    // Pause after each row record: repeat / divisor + blank / divisor ms, at least pauseMinMs.
    int pauseDivisor, pauseMinMs;
    // Looks of a stop (500 ms apart): (rows / stopRowsPerStep) * 2 + stopBaseLooks.
    int stopRowsPerStep, stopBaseLooks;
    Sink jobFailSink;          // the pipeline's failure lines
    PageDoneLine pageDone;
    bool endJobClearsFirst;    // endJob clears the job flag before the print end (else after it)
    // Version texts of more than four digits: padded to a multiple of four and the first two
    // bytes sent (else refused).
    bool longVersionTakesFirstBytes = false;
    // Reads of the printer's word after a bitmap row that ends a 200-row window, and the pause
    // after each empty one.
    int dataWindowReads = 2;
    int dataWindowReadPauseMs = 0;
    // The stop's log lines; null: the stop writes none.
    const StopLines* stopLines = nullptr;
};

// Milliseconds of the pause after a record covering `repeat` rows or `blank` blank rows.
inline int rowPauseMs(const Params& p, int repeat, int blank) {
    const int ms = repeat / p.pauseDivisor + blank / p.pauseDivisor;
    return ms < p.pauseMinMs ? p.pauseMinMs : ms;
}

// Looks a stop makes at the printing flag for a page of `rows` rows.
inline int stopLooks(const Params& p, int rows) { return (rows / p.stopRowsPerStep) * 2 + p.stopBaseLooks; }

}  // namespace gen1
