#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class cPrinter;
class AnswerRule;

// The row commands every generation writes the same way: a run of blank rows (0x84), one bitmap
// row repeated (0x85) and the pause question at a 200-row mark (0x86), with the checks of their
// arguments, and the one engine that hears and judges the printer's word at a block's end. A row
// of limits holds what a generation checks its own way, a BlockEnd how it hears the printer.
// Argument faults go to standard output (or the last-error record where the row says so).
// Caller's thread.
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
    // The exchange lock at a block's end, one rule for every generation: the row's write and its
    // answer (the first look, while the printer is given its time to speak) are one hold; every
    // later pause is waited without the lock, and each later read, or try of the pause question,
    // takes it for itself alone. So a stop, pause or query from another thread gets the port
    // within one look, however long the printer stays silent.
    using Hold = std::unique_lock<std::recursive_mutex>;
    // How the printer's word on a block's last row is looked for.
    struct WordLooks {
        int timeoutMs;     // the row's write time-out, and how long each read waits (scaled)
        int reads;         // reads of the port at most
        uint32_t pauseMs;  // the pause between reads (scaled; 0: the reads follow at once)
        bool pauseFirst;   // each read comes after the pause, the first one too: the printer is
                           // given the pause to answer (else the pause comes between reads)
        int tailReads;     // further reads at once for the rest of a word that came in part
        bool drainFirst;   // bytes already waiting are read away before the write
    };
    enum class Heard { Word, Silent, Stopped, Failed };
    // Writes a block's last row and looks for the printer's word on it into word. The first look
    // holds the lock from the write on; when the pause comes first it reads what arrives during
    // the pause and waits out the pause's rest without the lock, so the word is judged no sooner
    // than before. hold (empty on entry) still holds the lock on return only when the reads
    // follow one another without a pause: a pause question asked next then follows the row with
    // nothing between. stopWanted (may be empty) is asked after each later read that brought
    // nothing: true (the job was stopped or paused from another thread) ends the looks, Stopped.
    // The reads set unasked reports aside. Failed: the write failed (recorded) or the port did
    // ({false, 23, "printer disconnect!"}). Caller's thread, holding no exchange lock of its own.
    static Heard writeAndHear(cPrinter& printer, const std::vector<uint8_t>& frame, const WordLooks& looks,
                              const std::function<bool()>& stopWanted, std::string& word, Hold& hold);
    // The looks once more without a write (a printer given another chance to speak): each read
    // after its pause, under the lock for that read alone.
    static Heard hear(cPrinter& printer, const WordLooks& looks, const std::function<bool()>& stopWanted,
                      std::string& word, Hold& hold);
    // Asks (up to 50 times, 100 ms apart) whether to go on after rowIndex: true when the printer
    // says go on, or (resendWord) send again from a row, written to resendRow (-1 left when it
    // says go on). A lost port or a pending error: false at once; no answer: {22,
    // "qvAskAfterPause timeout!"}. The first try goes under hold when it holds the lock (let go
    // before the first pause); every other try holds the lock for its own exchange only.
    // stopWanted true after a try: false at once, nothing recorded. Blocks up to about 5 s plus
    // the exchanges.
    static bool pauseQuestion(cPrinter& printer, const Limits& l, int rowIndex, int timeoutMs, int* resendRow,
                              const std::function<bool()>& stopWanted = {}, Hold* hold = nullptr);
    // How a generation hears the printer where a row ends a 200-row block; the generations
    // differ only in these fields.
    struct BlockEnd {
        WordLooks looks;
        // Pause questions asked while the printer stays silent, each after a further look
        // (0: silence is judged as a word that is not "go on").
        int silentAsks;
        // A word that is neither "go on" nor an error (nor, with the limits' resendWord, "send
        // again") asks the pause question; its failure writes askFailLine. Else the row fails
        // with failLine.
        bool askOnOtherWord;
        const char* askFailLine;
        const char* failLine;
        // The bytes heard go to the log ("200行读取") and an error word's status to standard
        // output (a blank run's); else the error word goes to the log.
        bool logWord;
        // Asked by the looks after each one that brought nothing (may be empty).
        std::function<bool()> lookStop;
        // Asked after a pause question on silence failed: true ends the row (may be empty);
        // stopFirst: before the pending error (which judges silence as the word), else after it.
        std::function<bool()> askStop;
        bool stopFirst;
        // The pause question: rowIndex, the exchange lock the block's end may still hold, and
        // where a "send again from row" goes (-1 left for "go on").
        std::function<bool(int rowIndex, Hold* hold, int* resendRow)> ask;
        // The print end an error word sends first.
        std::function<bool()> printEnd;
        // After a "go on" word (may be empty): its result is the row's.
        std::function<bool()> afterGoOn;
    };
    // Writes the row that ends a block (end: the row after it) and judges the printer's word:
    // true to go on; false with the reason recorded or written, or with *resendRow (may be null)
    // set to the row the printer wants again. Caller's thread, holding no exchange lock.
    static bool blockEnd(cPrinter& printer, const std::vector<uint8_t>& frame, int end, const Limits& l,
                         const BlockEnd& b, int* resendRow);
    // A pending error stops the rows: true, with its code on standard output.
    static bool errorBreaks();
    // An error word (0xDB) with printer status `status` at a block's end: printEnd ends the job on
    // the printer, the status goes to standard output in hex (toConsole, a blank run's) or to the
    // log, and is recorded.
    static void errorWord(uint8_t status, bool toConsole, const std::function<bool()>& printEnd);

private:
    // The word heard at a block's end, judged (see blockEnd) by the rule of the row frame's
    // answer; hold is let go before an error's print end.
    static bool judgeWord(const std::string& got, const AnswerRule& word, int end, const Limits& l, const BlockEnd& b,
                          Hold& hold, int* resendRow);
    // The outcome of a pause question that was answered: true for "go on" (resend -1), else false
    // with the row to send again in *resendRow (may be null).
    static bool goOnOrResend(int resend, int* resendRow);
    // One read of the word, waiting up to ms (real), and tailReads more for the rest of a word
    // that came in part; the caller holds the lock. The port's exceptions pass through.
    static std::string readWord(cPrinter& printer, uint32_t ms, int tailReads);
    // The first look when the pause comes first (see writeAndHear); lets hold go.
    static void answerTime(cPrinter& printer, const WordLooks& looks, std::string& word, Hold& hold);
    // reads more looks, each after its pause.
    static Heard lookOn(cPrinter& printer, const WordLooks& looks, int reads, const std::function<bool()>& stopWanted,
                        std::string& word, Hold& hold);
};
