#pragma once
#include <string>

class cPrinter;

// The label roll's queries every generation asks the same way: the tag records (0x52, up to ten
// answers until 0x63), the usage counters (0x54) and the RFID record (0x1A). A row holds what a
// generation does its own way. Frames go through the printer's command exchange; outcomes go to
// the last-error record; nothing is sent while an error is pending when a query starts, nor at any
// try of a tag-record query (the pending record is the outcome). Caller's thread.
class ConsumableQueries {
public:
    struct Row {
        // 0x52's data byte: the answer's number (1 to 10); false: 1 for every answer.
        bool tagIdNumbered;
        // No answer to 0x54 is a failure ({false, -1, "getPrinterTimes printer command timeout!"});
        // false: the counters of no bytes.
        bool silentCountersFail;
        const char* silentCountersLog;  // error line before that record (null: none)
    };

    static bool tagIds(cPrinter& printer, const Row& row, std::string* json);
    static bool counters(cPrinter& printer, const Row& row, std::string* json);
    // The counts of the record's document are multiplied by multiplier. A one-byte answer 0 is a
    // refusal, in the no-support frame's shape too; that frame carrying anything else is no
    // support.
    static bool rfidRecord(cPrinter& printer, int multiplier, std::string* json);
};
