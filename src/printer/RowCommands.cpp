#include "src/printer/RowCommands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

namespace {

using platform::Console;

constexpr int kMaxField = 65535;
constexpr int kMaxDotCounts = 0xFFFFFF;
constexpr int kPauseTries = 50;
constexpr uint8_t kPauseAnswer = 0xD3;
constexpr uint32_t kPausePauseMs = 100;

bool pastLine(int max, int value) { return max >= 0 && value > max; }

bool outOfRange() {
    cPrinter::setPrintLastError(false, -3, "row out of range!");
    return false;
}

constexpr auto frameOf = &CommandFrame::of;

constexpr auto putBe16 = &CommandFrame::appendBe16;

}  // namespace

bool RowCommands::blankRunFrame(const Limits& l, int rowIndex, int count, std::vector<uint8_t>& frame) {
    if (LastError::pending()) {
        Console::line("printer is in error status!");
        return false;
    }
    if (rowIndex < 0 || pastLine(l.indexLineMax, rowIndex)) {
        Console::line("Blank Number must be bigger than error!");
        return false;
    }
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
    if (length < 0 || pastLine(l.rowBytesMax, length) || (length > 0 && !row)) {
        Console::line("row length out of range!");
        return false;
    }
    if (l.rangeRecord && (rowIndex > kMaxField || dotCounts > kMaxDotCounts)) return outOfRange();
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(length) + 6);
    putBe16(data, rowIndex);
    data.push_back(static_cast<uint8_t>(dotCounts >> 16));
    data.push_back(static_cast<uint8_t>(dotCounts >> 8));
    data.push_back(static_cast<uint8_t>(dotCounts));
    data.push_back(static_cast<uint8_t>(repeat));
    data.insert(data.end(), row, row + length);
    frame = frameOf(0x85, data);
    return true;
}

bool RowCommands::pauseQuestion(cPrinter& printer, const Limits& l, int rowIndex, int timeoutMs, int* resendRow) {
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
        std::memset(reply, 0, sizeof reply);
        if (LastError::pending()) return false;
        const int r = printer.qvPrintSendCommand(frame, reply, cPrinter::kRecvBufferSize, timeoutMs, {kPauseAnswer});
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) return false;
        if (r != cPrinter::kSendNoFrame && reply[2] == kPauseAnswer) {
            if (reply[6] == 1) return true;
            if (reply[6] == 2 && l.resendWord) {
                if (resendRow) *resendRow = reply[4] << 8 | reply[5];
                return true;
            }
        }
        platform::Clock::sleepMs(kPausePauseMs);
    }
    cPrinter::setPrintLastError(false, 22, "qvAskAfterPause timeout!");
    return false;
}

bool RowCommands::errorBreaks() {
    if (!LastError::pending()) return false;
    char line[64];
    std::snprintf(line, sizeof line, "error code:%x break print!", static_cast<unsigned>(LastError::code()));
    Console::line(line);
    return true;
}

bool RowCommands::errorWord(const unsigned char* reply, bool toConsole, const std::function<bool()>& printEnd) {
    if (reply[2] != 0xDB) return false;
    printEnd();  // ends the job on the printer first
    if (toConsole) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", reply[4]);
        Console::line(std::string("printer return operation error:") + hex);
    } else {
        QV_LOG_ERROR << "printer return operation error:" << int(reply[4]);
    }
    cPrinter::checkErrorReply(reply);
    return true;
}
