/*
 * Sends the R7's count commands, the blank-top rows (0x1E) and the label totals (0x05), through
 * the printer object the caller passes in, and judges the answer by reply[4]. Both make up to five
 * tries with a cleared reply and stop at once when the send is refused or the port fails. When the
 * tries run out, they record error 22 and write one line to the caller's sink.
 */
#include "src/printer/r7Printer/R7Commands.h"

#include <cstring>
#include <string>

#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "unit/log/Log.h"

namespace r7 {
namespace {

constexpr int kTries = 5;
constexpr int kReadSize = 128;
constexpr size_t kReplySize = 512;

void write(gen1::Sink sink, const char* line) {
    if (sink == gen1::Sink::Stdout)
        platform::Console::line(line);
    else
        QV_LOG_ERROR << line;
}

constexpr auto frameOf = &CommandFrame::of;

constexpr auto appendBe16 = &CommandFrame::appendBe16;

}  // namespace

bool sendBlankTopCount(cPrinter& printer, int count, gen1::Sink sink) {
    QV_LOG_INFO << "空行高度" << count;
    std::vector<uint8_t> data;
    appendBe16(data, count);
    const std::vector<uint8_t> frame = frameOf(0x1E, data);
    unsigned char reply[kReplySize];
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        // An error already pending ends the call before a frame goes out, with no new record.
        if (LastError::pending()) return false;
        const int r = printer.qvPrintSendCommand(frame, reply, sizeof reply, kReadSize, 2, printer.answerFor(frame));
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) return false;
        if (r == cPrinter::kSendNoFrame) continue;
        if (reply[4] == 1) return true;
        // A 0 is a final refusal; any other value except 1 uses up a try.
        if (reply[4] == 0) return false;
    }
    cPrinter::setPrintLastError(false, 22, "printer command timeout or refuse!");
    write(sink, "error:qvSetPrintSpeed printer error!");
    return false;
}

bool sendTotals(cPrinter& printer, const std::vector<int>& totals, gen1::Sink sink) {
    std::vector<uint8_t> data;
    // Two bytes for each total, high byte first: 300 becomes 01 2C.
    for (int t : totals) appendBe16(data, t);
    const std::vector<uint8_t> frame = frameOf(0x05, data);
    unsigned char reply[kReplySize];
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        const int r = printer.qvPrintSendCommand(frame, reply, sizeof reply, kReadSize, 50, printer.answerFor(frame));
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) {
            write(sink, "error:qvSetConnect->qvSetConnect error!");
            return false;
        }
        if (r == cPrinter::kSendNoFrame) continue;
        // Unlike the blank-top count, a 0 is not final here and leads to another try.
        if (reply[4] == 1) return true;
    }
    cPrinter::setPrintLastError(false, 22, "printer command timeout or refuse!");
    write(sink, "error:qvSetConnect->printer status error!");
    return false;
}

}  // namespace r7
