/*
 * Asks the printer for tag records, usage counters and the RFID record, and turns the answers into
 * JSON. Each query builds its frame, sends it with the rule the printer's book holds for that
 * frame, and sorts the result into lost port, no support, silence or an answer. The JSON is
 * written only on success; on failure the last-error record tells why.
 */
#include "src/printer/ConsumableQueries.h"

#include <cstring>
#include <vector>

#include "src/control/LastError.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/PrinterInfoJson.h"
#include "src/printer/ReplyJudge.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

namespace {

constexpr int kTries = 5;
constexpr int kTagAnswers = 10;
constexpr uint8_t kTagEnd = 0x63;
constexpr int kReadSize = cPrinter::kRecvBufferSize;

std::vector<uint8_t> frameOf(uint8_t command, uint8_t data) { return CommandFrame::of(command, {data}); }

// Both results count as a lost port; silence and no support are separate results that each query
// handles itself.
bool lostPort(int r) { return r == cPrinter::kSendRefused || r == cPrinter::kSendPortFailed; }

}  // namespace

bool ConsumableQueries::tagIds(cPrinter& printer, const Row& row, std::string* json) {
    // A pending error is looked at before every try, the first one included.
    std::vector<uint8_t> collected;
    unsigned char reply[cPrinter::kReplyBufferSize];
    for (int k = 1; k <= kTagAnswers; ++k) {
        // Numbered rows send 1, 2, 3 and so on up to 10 as the data byte; the others repeat 1 and
        // rely on the printer to move on.
        const std::vector<uint8_t> frame = frameOf(0x52, static_cast<uint8_t>(row.tagIdNumbered ? k : 1));
        int r = cPrinter::kSendRefused;
        for (int attempt = 0; attempt < kTries; ++attempt) {
            // Cleared before each try, so the code and length of an earlier answer cannot be taken
            // for this one's.
            std::memset(reply, 0, sizeof reply);
            if (LastError::pending()) return false;
            r = printer.qvPrintSendCommand(frame, reply, kReadSize, 50, printer.answerFor(frame));
            // Only a lost port is tried again, up to five times for each record; any other result
            // ends the tries.
            if (!lostPort(r)) break;
        }
        if (lostPort(r)) {
            cPrinter::setPrintLastError(false, -1, "qvgetPrinterTagID printer disconnect!");
            QV_LOG_ERROR << "qvgetPrinterTagID error!";
            return false;
        }
        if (r == cPrinter::kSendNoSupport) {
            cPrinter::setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (reply[2] == kTagEnd) break;  // the end of the records, without bytes of its own
        const std::vector<uint8_t> data = ReplyJudge::answerData(reply, sizeof reply);
        // Data of all answers are joined in order and parsed once at the end, so a failure on a
        // later record drops those already collected.
        collected.insert(collected.end(), data.begin(), data.end());
    }
    if (json) *json = makeTagIdJson(collected);
    return true;
}

bool ConsumableQueries::counters(cPrinter& printer, const Row& row, std::string* json) {
    if (LastError::pending()) return false;
    unsigned char reply[cPrinter::kReplyBufferSize] = {};
    const std::vector<uint8_t> frame = frameOf(0x54, 0x01);
    const int r = printer.qvPrintSendCommand(frame, reply, kReadSize, 100, printer.answerFor(frame));
    if (lostPort(r)) {
        cPrinter::setPrintLastError(false, -1, "getPrinterTimes printer disconnect!");
        return false;
    }
    if (r == cPrinter::kSendNoSupport) {
        cPrinter::setPrintLastError(false, -3, "no support!");
        return false;
    }
    if (r == cPrinter::kSendNoFrame && row.silentCountersFail) {
        // No answer is no counters: zeros would read as the printer's own.
        if (row.silentCountersLog) QV_LOG_ERROR << row.silentCountersLog;
        cPrinter::setPrintLastError(false, -1, "getPrinterTimes printer command timeout!");
        return false;
    }
    // Silence also gets here when the row does not treat it as a failure, and the query then
    // succeeds.
    if (json) *json = makePrinterTimesJson(ReplyJudge::answerData(reply, sizeof reply));
    return true;
}

bool ConsumableQueries::rfidRecord(cPrinter& printer, int multiplier, std::string* json) {
    const std::vector<uint8_t> frame = frameOf(0x1A, 0x01);
    unsigned char reply[cPrinter::kReplyBufferSize];
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::memset(reply, 0, sizeof reply);
        if (LastError::pending()) return false;
        const int r = printer.qvPrintSendCommand(frame, reply, kReadSize, 50, printer.answerFor(frame));
        if (lostPort(r)) {
            cPrinter::setPrintLastError(false, -1, "getRfidParameter printer disconnect!");
            return false;
        }
        // Silence is the one result tried again here, unlike the tag records, where a lost port
        // is. It must be sorted out before the reply's bytes are looked at.
        if (r == cPrinter::kSendNoFrame) continue;
        // One data byte of value 0 is a refusal. This stands before the no-support test because a
        // frame of that kind may have the same shape, and would otherwise be recorded as -3
        // instead of -1.
        if (reply[3] == 1 && reply[4] == 0) {
            cPrinter::setPrintLastError(false, -1, "getRfidParameter printer command refuse!");
            return false;
        }
        if (r == cPrinter::kSendNoSupport) {
            cPrinter::setPrintLastError(false, -3, "no support!");
            return false;
        }
        if (json) *json = makeRfidParaJson(ReplyJudge::answerRecord(reply, sizeof reply), multiplier);
        return true;
    }
    // Reached only after five tries without a frame; every other outcome has returned inside the
    // loop.
    cPrinter::setPrintLastError(false, -1, "getRfidParameter printer command timeout!");
    QV_LOG_ERROR << "error:getRfidParameter timeout error!";
    return false;
}
