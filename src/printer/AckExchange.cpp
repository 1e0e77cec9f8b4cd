#include "src/printer/AckExchange.h"

#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

// The status byte is the answer's first data byte: a frame cut short, or one without data,
// has none, and the byte at its place would be the check byte or the tail.
int AckExchange::withStatus(int result, const unsigned char* reply, size_t capacity) {
    if (result != cPrinter::kSendOk || !ReplyJudge::answerData(reply, capacity).empty()) return result;
    QV_LOG_ERROR << "answer without a status byte";
    return cPrinter::kSendNoFrame;
}

void AckExchange::Line::write(const std::string& t) const {
    switch (sink) {
    case Sink::None: break;
    case Sink::Info: QV_LOG_INFO << t; break;
    case Sink::Error: QV_LOG_ERROR << t; break;
    case Sink::Stdout: platform::Console::line(t); break;
    }
}

void AckExchange::Record::write() const {
    if (text) cPrinter::setPrintLastError(false, code, text);
}

bool AckExchange::run(cPrinter& printer, const Row& c, const std::vector<uint8_t>& data, unsigned char* callerReply,
                      const std::string* firstLine) {
    if (firstLine)
        c.firstLine.write(*firstLine);
    else if (c.firstLine.text)
        c.firstLine.write();
    std::vector<uint8_t> frame = CommandFrame::of(c.command, data);
    if (c.wakeFirst) frame.insert(frame.begin(), 0x03);
    const AnswerRule answer = printer.answerFor(frame);
    constexpr size_t kCapacity = cPrinter::kReplyBufferSize;
    unsigned char own[kCapacity];
    unsigned char* reply = callerReply ? callerReply : own;
    for (int attempt = 0; attempt < c.tries; ++attempt) {
        if (!callerReply) std::memset(own, 0, sizeof own);
        if (c.pendingTest && LastError::pending()) return false;
        int r = printer.qvPrintSendCommand(frame, reply, kCapacity, cPrinter::kRecvBufferSize, c.timeoutMs, answer);
        if (c.statusNeedsData) r = withStatus(r, reply, kCapacity);
        if (r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed) {
            c.failLine.write();
            c.failRecord.write();
            return false;
        }
        if (r == cPrinter::kSendNoFrame) {
            c.timeoutLine.write();
            if (c.timeoutPauseMs) platform::Clock::sleepMs(c.timeoutPauseMs);
            continue;
        }
        // The no-support frame's one data byte stands where the status byte does and is judged
        // as the status (0 a refusal), unless the frame only costs the command a try.
        if (r == cPrinter::kSendNoSupport && c.noSupportRetries) continue;
        const uint8_t status = reply[4];
        if (c.abortStatus >= 0 && status == c.abortStatus) {
            c.abortRecord.write();
            return false;
        }
        if (!c.statusTest || status == 1 || (c.acceptTwo && status == 2)) {
            c.allowLine.write();
            if (c.successRecord) cPrinter::setPrintLastError(true, 0, "no error!");
            return true;
        }
        if (status == 0) {
            c.refuseLine.write();
            if (c.refuseRecord.any()) {
                c.refuseRecord.write();
                return false;
            }
            if (c.refusePauseMs) platform::Clock::sleepMs(c.refusePauseMs);
        }
    }
    c.finalRecord.write();
    c.finalLine.write();
    return false;
}
