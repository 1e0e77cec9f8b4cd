#pragma once
#include <cstdint>
#include <string>

class cPrinter;

// The two exchanges of the one-byte settings (density, speed, label type, paper, power-off time,
// language, print mode, material, reset), each described by a table row: the retried exchange (five tries; only a
// missing answer or an unexpected answer costs a try) and the single exchange (one try).
// Frames go through the printer's command exchange; outcomes go to the last-error record.
// Caller's thread; the exchange takes the printer's exchange lock itself.
class SettingExchange {
public:
    // A log line of either level (errorLevel: "[ERROR]:"); null text: nothing is written.
    struct LogLine {
        const char* text;
        bool errorLevel;
        void write() const;
    };
    struct Record {
        int code;
        const char* text;
    };

    struct RetrySetting {
        const char* startLog;
        int min, max;
        const char* rangeStdoutBefore;  // written before the range record
        Record rangeRecord;
        const char* rangeStdoutAfter;   // written after it
        uint8_t command;
        int timeoutMs;
        const char* answerPrefix;
        LogLine disconnectLog;
        Record disconnect;
        LogLine timeoutLog;
        LogLine noSupportLog;
        LogLine refuseLog;
        Record refuse;
        Record exhausted;
        const char* exhaustedLog;  // log (error)
        // Log line (error level) of an out-of-range value, before its record.
        const char* rangeLog = nullptr;
        // Frame and answer dumps (when the printer's byte log is on).
        bool logBytes = true;
        // Status 0 is a refusal only in an answer with this command (-1: any); otherwise a try.
        int refuseCommand = -1;
        // false: a pending error is not looked at; the exchange refuses and the row's disconnect
        // record replaces it.
        bool pendingTest = true;
        // The record of the printer's no-support answer.
        Record noSupport = {-3, "no support!"};
    };

    struct SingleSetting {
        const char* startLog;
        bool ranged;
        int min, max;
        const char* rangeStdout;
        Record rangeRecord;
        uint8_t command;
        int timeoutMs;
        LogLine disconnectLog;  // written after the record
        Record disconnect;
        Record timeout;
        const char* timeoutLog;
        const char* noSupportLog;
        const char* refuseLog;
        Record refuse = {-1, "printer command refuse!"};
    };

    // The first generation's rows (density, label type, speed, paper and power-off time
    // retried; language and reset single), which the later generations take where their settings
    // are the first generation's.
    struct Rows {
        static const RetrySetting& density();
        static const RetrySetting& labelType();
        static const RetrySetting& speed();
        static const RetrySetting& paper();
        static const RetrySetting& powerOff();
        static const SingleSetting& language();
        static const SingleSetting& reset();
        // The second generation's label type: the first generation's, a refusal recorded -2 (its
        // answer, 0x33, is named in the printer's book).
        static const RetrySetting& labelTypeOwnAnswer();
        // The second generation's speed: no firmware gate and no byte dumps, the range on the
        // log, a refusal only in the speed answer (0x32).
        static const RetrySetting& speedOwnRefusal();
        // The R7 family's density (the R7T and the second-generation R7): the printer judges the
        // value itself, so any value goes out as its low byte.
        static const RetrySetting& densityAnyByte();
    };

    static bool runRetry(cPrinter& printer, const RetrySetting& s, int value);
    static bool runSingle(cPrinter& printer, const SingleSetting& s, int value);
    // Refuses (-3, text) a setting the printer's firmware is too old for. versionKnown false (the
    // version query failed) lets the call pass.
    static bool firmwareAtLeast(bool versionKnown, const std::string& version, double threshold, const char* text);
};
