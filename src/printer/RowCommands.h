#pragma once
#include <cstdint>
#include <functional>
#include <vector>

class cPrinter;

// The row commands every generation writes the same way: a run of blank rows (0x84), one bitmap
// row repeated (0x85) and the pause question at a 200-row mark (0x86), with the checks of their
// arguments, and the printer's error word at a block's end. A row of limits holds what a
// generation checks its own way. Argument faults go to standard output (or the last-error
// record where the row says so). Caller's thread.
class RowCommands {
public:
    struct Limits {
        // A row index past it gets the console line of a negative one; -1: no bound there.
        int indexLineMax;
        // The same for the pause question (whose line is also recorded, code 6).
        int pauseLineMax;
        // Bytes a bitmap row may carry; -1: no bound.
        int rowBytesMax;
        // An index past 65535 (dot counts past 24 bits) is recorded {-3, "row out of range!"},
        // after the other checks.
        bool rangeRecord;
        // The pause question takes the printer's "send again from row" as its answer.
        bool resendWord;
    };

    // The 0x84 frame of count (1 to 255) blank rows from rowIndex; false with nothing to send.
    static bool blankRunFrame(const Limits& l, int rowIndex, int count, std::vector<uint8_t>& frame);
    // The 0x85 frame of one row of length bytes standing for repeat (1 to 255) rows; dotCounts
    // packs the three dot counts in 24 bits.
    static bool bitmapRowFrame(const Limits& l, int rowIndex, int dotCounts, int repeat, const unsigned char* row,
                               int length, std::vector<uint8_t>& frame);
    // Asks (up to 50 times, 100 ms apart) whether to go on after rowIndex: true when the printer
    // says go on, or (resendWord) send again from a row, written to resendRow (-1 left when it
    // says go on). A lost port or a pending error: false at once; no answer: {22,
    // "qvAskAfterPause timeout!"}. Blocks up to about 5 s plus the exchanges.
    static bool pauseQuestion(cPrinter& printer, const Limits& l, int rowIndex, int timeoutMs, int* resendRow);
    // A pending error stops the rows: true, with its code on standard output.
    static bool errorBreaks();
    // An error word (0xDB) at a block's end: printEnd ends the job on the printer, the status goes
    // to standard output in hex (toConsole, a blank run's) or to the log, and is recorded. False
    // for any other word.
    static bool errorWord(const unsigned char* reply, bool toConsole, const std::function<bool()>& printEnd);
};
