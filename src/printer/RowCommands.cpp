/*
 * Builds the frames for blank runs, bitmap rows and the pause question, and carries the exchange
 * that closes a block of rows. The block's frame is written, the printer's word is awaited, and
 * silence or an unclear word may be settled by the pause question. The result is go on, resend
 * from a row, or fail. The exchange lock is passed along as a Hold, and a step may return with it
 * held or released, so later steps test it before unlocking. Failures come back as false; some
 * also set the shared last error, others only print a console line.
 */
#include "src/printer/RowCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/HexText.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"
#include "third/serial/Serial.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

// The largest row index that fits the frame's two-byte field.
constexpr int kMaxField = 65535;
constexpr int kMaxDotCounts = 0xFFFFFF;
// Up to 50 questions with a 100 ms pause after each unsettled one: about 5 s of pauses on top of
// the waits for replies.
constexpr int kPauseTries = 50;
constexpr uint8_t kPauseAnswer = 0xD3;
constexpr uint32_t kPausePauseMs = 100;

// A negative max means no limit.
bool pastLine(int max, int value) { return max >= 0 && value > max; }

// Returns false in every case, so a caller can record the error and refuse in one statement.
bool outOfRange() {
    cPrinter::setPrintLastError(false, -3, "row out of range!");
    return false;
}

constexpr auto frameOf = &CommandFrame::of;

constexpr auto putBe16 = &CommandFrame::appendBe16;

constexpr size_t kWordReadSize = cPrinter::kRecvBufferSize;

// A frame head with a tail after it: the word came whole.
bool hasTail(const std::string& bytes) {
    // The search for the tail starts behind the two head bytes. This test only decides when
    // reading may end; length and check byte are judged later, in judgeWord.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t head = ReplyJudge::findMarker(p, bytes.size(), 0, 0x55);
    return head < bytes.size() && ReplyJudge::findMarker(p, bytes.size(), head + 2, 0xAA) < bytes.size();
}

}  // namespace

// The frame is assigned only after every check has passed, so a refusal leaves the caller's vector
// as it was.
bool RowCommands::blankRunFrame(const Limits& l, int rowIndex, int count, std::vector<uint8_t>& frame) {
    if (LastError::pending()) {
        Console::line("printer is in error status!");
        return false;
    }
    if (rowIndex < 0 || pastLine(l.indexLineMax, rowIndex)) {
        Console::line("Blank Number must be bigger than error!");
        return false;
    }
    // The count travels in one byte, and a run of 0 rows is refused.
    if (count < 1 || count > 255) {
        Console::line("Blank times is outof scope(1~255)!");
        return false;
    }
    if (l.rangeRecord && rowIndex > kMaxField) return outOfRange();
    std::vector<uint8_t> data;
    putBe16(data, rowIndex);
    data.push_back(static_cast<uint8_t>(count));
    frame = frameOf(0x84, data);
    return true;
}

bool RowCommands::bitmapRowFrame(const Limits& l, int rowIndex, int dotCounts, int repeat, const unsigned char* row,
                                 int length, std::vector<uint8_t>& frame) {
    if (LastError::pending()) {
        Console::line("printer is in error status!");
        return false;
    }
    if (rowIndex < 0 || dotCounts < 0 || pastLine(l.indexLineMax, rowIndex)) {
        Console::line("row and column index must be > 0");
        return false;
    }
    if (repeat < 1 || repeat > 255) {
        Console::line("send times must be > 1");
        return false;
    }
    // An empty row may come with a null pointer; any other length needs data.
    if (length < 0 || pastLine(l.rowBytesMax, length) || (length > 0 && !row)) {
        Console::line("row length out of range!");
        return false;
    }
    if (l.rangeRecord && (rowIndex > kMaxField || dotCounts > kMaxDotCounts)) return outOfRange();
    std::vector<uint8_t> data;
    // Six bytes precede the row data: two for the row index, three for the dot counts and one for
    // the repeat.
    data.reserve(static_cast<size_t>(length) + 6);
    putBe16(data, rowIndex);
    // Highest byte first: dotCounts 0x102030, that is parts of 16, 32 and 48 dots, goes out as 10
    // 20 30.
    data.push_back(static_cast<uint8_t>(dotCounts >> 16));
    data.push_back(static_cast<uint8_t>(dotCounts >> 8));
    data.push_back(static_cast<uint8_t>(dotCounts));
    data.push_back(static_cast<uint8_t>(repeat));
    data.insert(data.end(), row, row + length);
    frame = frameOf(0x85, data);
    return true;
}

namespace {

using Heard = RowCommands::Heard;
using Hold = RowCommands::Hold;
using platform::Clock;

constexpr uint64_t kSliceMs = 5;  // reads while the printer is given its time to answer

// A port failure in the looks: the lock let go and the loss recorded.
Heard portLost(Hold& hold, const std::exception& e) {
    if (hold.owns_lock()) hold.unlock();
    QV_LOG_ERROR << e.what();
    cPrinter::setPrintLastError(false, 23, "printer disconnect!");
    return Heard::Failed;
}

}  // namespace

// Throws when the port is gone; writeAndHear and lookOn catch that and turn it into Heard::Failed.
// The caller must hold the exchange lock, because the time-out set here belongs to the shared
// port.
std::string RowCommands::readWord(cPrinter& printer, uint32_t ms, int tailReads) {
    const auto port = printer.port();
    if (!port) throw std::runtime_error("port not open");
    // Another thread's exchange may have set its own time-out since the last read.
    port->setTimeout(serial::Timeout::command(ms));
    std::string word = printer.readSettingAside(*port, kWordReadSize);
    // Further reads are made only to complete a word that has begun. If the first read brings
    // nothing, the empty word is returned at once.
    for (int i = 0; !word.empty() && !hasTail(word) && i < tailReads; ++i)
        word += printer.readSettingAside(*port, kWordReadSize);
    return word;
}

// Spends the pause and the read time listening in short slices, then frees the lock and sleeps off
// what is left. If both come to 150 ms and the word is whole after 20, other threads can use the
// port for the remaining 130 ms while this one still keeps the printer's full time.
void RowCommands::answerTime(cPrinter& printer, const WordLooks& looks, std::string& word, Hold& hold) {
    const uint32_t readMs = Clock::portWaitMs(static_cast<uint32_t>(looks.timeoutMs));
    const uint64_t end = Clock::tickMs() + (looks.pauseMs ? Clock::scaled(looks.pauseMs) : 0) + readMs;
    // The last slice is cut to the time left, so with 3 ms to go the read is given 3 ms, not 5.
    for (uint64_t now = Clock::tickMs(); now < end && !hasTail(word); now = Clock::tickMs())
        word += readWord(printer, static_cast<uint32_t>(std::min(end - now, kSliceMs)), 0);
    // A word still incomplete when the time is up gets extra reads rather than being dropped half
    // read.
    if (!word.empty() && !hasTail(word) && looks.tailReads > 0) word += readWord(printer, readMs, looks.tailReads);
    hold.unlock();
    const uint64_t now = Clock::tickMs();
    if (now < end) std::this_thread::sleep_for(std::chrono::milliseconds(end - now));
}

RowCommands::Heard RowCommands::writeAndHear(cPrinter& printer, const std::vector<uint8_t>& frame,
                                             const WordLooks& looks, const std::function<bool()>& stopWanted,
                                             std::string& word, Hold& hold) {
    word.clear();
    // Taken before the drain and the write, so no other exchange can come between the frame and
    // its word.
    hold = printer.exchangeLock();
    try {
        // Bytes left over from an earlier exchange are read away first; otherwise they could be
        // taken for the answer to this frame.
        if (looks.drainFirst) {
            const auto port = printer.port();
            if (!port) throw std::runtime_error("port not open");
            printer.readSettingAside(*port, kWordReadSize);
        }
        if (!printer.writeCommand(frame, nullptr, 0, looks.timeoutMs)) {
            hold.unlock();
            return Heard::Failed;
        }
        // With no looks configured the frame is written and reported as Silent, which makes
        // blockEnd go on to its question.
        if (looks.reads < 1) {
            hold.unlock();
            return Heard::Silent;
        }
        if (looks.pauseFirst)
            answerTime(printer, looks, word, hold);
        else
            word = readWord(printer, Clock::portWaitMs(static_cast<uint32_t>(looks.timeoutMs)), looks.tailReads);
    } catch (const std::exception& e) {
        return portLost(hold, e);
    }
    if (!word.empty()) return Heard::Word;
    // The read above was the first look: with reads = 3, two remain.
    return lookOn(printer, looks, looks.reads - 1, stopWanted, word, hold);
}

// A full new round of looks without writing anything. It may be entered with or without the lock,
// as lookOn takes it when needed.
RowCommands::Heard RowCommands::hear(cPrinter& printer, const WordLooks& looks,
                                     const std::function<bool()>& stopWanted, std::string& word, Hold& hold) {
    word.clear();
    return lookOn(printer, looks, looks.reads, stopWanted, word, hold);
}

RowCommands::Heard RowCommands::lookOn(cPrinter& printer, const WordLooks& looks, int reads,
                                       const std::function<bool()>& stopWanted, std::string& word, Hold& hold) {
    for (int i = 0; i < reads; ++i) {
        // The lock is not held during the pause, so other threads can exchange with the printer
        // between looks.
        if (looks.pauseMs > 0) {
            if (hold.owns_lock()) hold.unlock();
            Clock::sleepMs(looks.pauseMs);
        }
        if (!hold.owns_lock()) hold = printer.exchangeLock();
        try {
            word = readWord(printer, Clock::portWaitMs(static_cast<uint32_t>(looks.timeoutMs)), looks.tailReads);
        } catch (const std::exception& e) {
            return portLost(hold, e);
        }
        if (looks.pauseFirst) hold.unlock();
        // A word is returned before the stop is asked about, so an answer that has arrived is not
        // lost to a stop request.
        if (!word.empty()) return Heard::Word;
        if (stopWanted && stopWanted()) {
            if (hold.owns_lock()) hold.unlock();
            return Heard::Stopped;
        }
    }
    if (looks.pauseFirst && hold.owns_lock()) hold.unlock();
    // Without pauseFirst the lock can still be held here; blockEnd then passes it on to its
    // question.
    return Heard::Silent;
}

// True means the printer answered: go on, or resend. *resendRow is written only for a resend, so
// the caller must preset it to a value that is no row, as blockEnd does with -1.
bool RowCommands::pauseQuestion(cPrinter& printer, const Limits& l, int rowIndex, int timeoutMs, int* resendRow,
                                const std::function<bool()>& stopWanted, Hold* hold) {
    if (rowIndex < 0 || pastLine(l.pauseLineMax, rowIndex)) {
        Console::line("row number must be bigger than zero!");
        cPrinter::setPrintLastError(false, 6, "row number must be bigger than zero!");
        return false;
    }
    if (l.rangeRecord && rowIndex > kMaxField) return outOfRange();
    std::vector<uint8_t> data;
    putBe16(data, rowIndex);
    data.push_back(0x01);
    const std::vector<uint8_t> frame = frameOf(0x86, data);
    unsigned char reply[cPrinter::kReplyBufferSize];
    for (int attempt = 0; attempt < kPauseTries; ++attempt) {
        // Cleared for each try, so bytes of an earlier answer can't be read as part of this one.
        std::memset(reply, 0, sizeof reply);
        if (LastError::pending()) return false;
        const int r = printer.qvPrintSendCommand(frame, reply, cPrinter::kRecvBufferSize, timeoutMs, printer.answerFor(frame));
        // These two results end the question at once; any other unsettled result leads to another
        // try.
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) return false;
        if (r != cPrinter::kSendNoFrame && reply[2] == kPauseAnswer) {
            // Byte 6 is the verdict: 1 is go on, 2 is resend from the row in bytes 4 and 5, so 01
            // 2C there means row 300. A 2 without resendWord counts as unsettled and the question
            // is repeated.
            if (reply[6] == 1) return true;
            if (reply[6] == 2 && l.resendWord) {
                if (resendRow) *resendRow = reply[4] << 8 | reply[5];
                return true;
            }
        }
        // The caller's lock covers the first question only. It is released before the wait so that
        // other threads get at the port.
        if (hold && hold->owns_lock()) hold->unlock();
        if (stopWanted && stopWanted()) return false;
        platform::Clock::sleepMs(kPausePauseMs);
    }
    cPrinter::setPrintLastError(false, 22, "qvAskAfterPause timeout!");
    return false;
}

// Returns true to go on. False with *resendRow set asks for a resend, and false without it is a
// stop or a failure, so the caller must preset *resendRow to tell them apart.
bool RowCommands::blockEnd(cPrinter& printer, const std::vector<uint8_t>& frame, int end, const Limits& l,
                           const BlockEnd& b, int* resendRow) {
    Hold hold;
    std::string got;
    Heard heard = writeAndHear(printer, frame, b.looks, b.lookStop, got, hold);
    for (int asked = 0; heard != Heard::Word && asked < b.silentAsks; ++asked) {
        // The first round uses what was heard after the write; each later round listens again
        // before asking. With silentAsks = 0 the loop is skipped and silence goes straight to
        // judgeWord.
        if (asked > 0) heard = hear(printer, b.looks, b.lookStop, got, hold);
        if (heard == Heard::Failed || heard == Heard::Stopped) return false;
        if (heard == Heard::Word) break;
        int resend = -1;
        // end is one past the block's last row: for a block of rows 0 to 199 it is 200 and the
        // question names row 199.
        if (b.ask(end - 1, &hold, &resend)) return goOnOrResend(resend, resendRow);
        // stopFirst sets which wins when a stop and a pending error coincide: the stop returns
        // from here, while the error leaves the loop and is followed by judgeWord.
        if (b.stopFirst && b.askStop && b.askStop()) return false;
        if (LastError::pending()) break;  // the question failed for good: nothing more will come
        if (!b.stopFirst && b.askStop && b.askStop()) return false;
    }
    if (heard == Heard::Failed || heard == Heard::Stopped) return false;
    // After silence judgeWord gets no bytes, so its reply stays zero and askOnOtherWord decides
    // between failing and asking once more.
    if (heard != Heard::Word) got.clear();
    return judgeWord(got, printer.answerFor(frame), end, l, b, hold, resendRow);
}

// Checked in order: error word, go on, resend, anything else. Only the last case can lead to
// another question.
bool RowCommands::judgeWord(const std::string& got, const AnswerRule& word, int end, const Limits& l,
                            const BlockEnd& b, Hold& hold, int* resendRow) {
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    // Only a whole pause answer or error word is judged: line noise around it, a cut or
    // garbled frame is no word.
    const auto* bytes = reinterpret_cast<const uint8_t*>(got.data());
    const ReplyJudge::Picked picked = ReplyJudge::copyAnswer(bytes, got.size(), word, reply, sizeof reply);
    if (b.logWord) QV_LOG_INFO << "200行读取" << toHexString(bytes, got.size());
    // An error word decides wherever it stands among the bytes read: a "go on" to an earlier
    // block, answered late, may come in front of it.
    if (picked.pick == ReplyJudge::Pick::ErrorFrame) {
        if (hold.owns_lock()) hold.unlock();  // the print end takes its own tries
        errorWord(picked.status, b.logWord, b.printEnd);
        return false;
    }
    // When afterGoOn is set, its result replaces the plain true, so it can still fail the block.
    if (reply[2] == kPauseAnswer && reply[6] == 1) return b.afterGoOn ? b.afterGoOn() : true;
    if (l.resendWord && reply[2] == kPauseAnswer && reply[6] == 2) {
        if (resendRow) *resendRow = reply[4] << 8 | reply[5];
        return false;
    }
    if (!b.askOnOtherWord) {
        Console::line(b.failLine);
        return false;
    }
    int resend = -1;
    if (!b.ask(end - 1, &hold, &resend)) {
        Console::line(b.askFailLine);
        return false;
    }
    return goOnOrResend(resend, resendRow);
}

// Only a negative row means go on. Row 0 is a valid resend: -1 gives true, while 0 gives false
// with *resendRow = 0.
bool RowCommands::goOnOrResend(int resend, int* resendRow) {
    if (resend < 0) return true;
    if (resendRow) *resendRow = resend;
    return false;
}

// True means the caller should break off. The code is printed in hexadecimal, so error 22 appears
// as 16.
bool RowCommands::errorBreaks() {
    if (!LastError::pending()) return false;
    char line[64];
    std::snprintf(line, sizeof line, "error code:%x break print!", static_cast<unsigned>(LastError::code()));
    Console::line(line);
    return true;
}

// printEnd is called without a test and must be set. The status is recorded only after it has
// returned. Status 10 shows as "a" on the console but as 10 in the log.
void RowCommands::errorWord(uint8_t status, bool toConsole, const std::function<bool()>& printEnd) {
    printEnd();  // ends the job on the printer first
    if (toConsole) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", status);
        Console::line(std::string("printer return operation error:") + hex);
    } else {
        QV_LOG_ERROR << "printer return operation error:" << int(status);
    }
    cPrinter::setPrinterStatusError(status);
}
