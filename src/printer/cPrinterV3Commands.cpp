// The third generation's page commands: print start and end, page start, size and end (one
// table of acknowledged commands), the page status and hardware information that pace the
// sender, and the pause question after a block of rows.
#include <cstring>

#include "platform/Clock.h"
#include "platform/Console.h"
#include "src/printer/AckExchange.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/cPrinterV3.h"
#include "unit/log/Log.h"

namespace {

using platform::Clock;
using platform::Console;

constexpr int kReadSize = cPrinter::kRecvBufferSize;

constexpr auto be16 = &CommandFrame::be16;

// Both ends are included: 0 and 65535 pass, -1 and 65536 do not. It is asked before be16 splits a
// value, because a larger number would not fit the two bytes of its field.
bool inField(int v) { return v >= 0 && v <= cPrinterV3::kMaxField; }


}  // namespace

namespace {

using namespace ack;

// The acknowledged page sizes of the configuration commands: byte 4 is judged whatever the
// answer's length (the no-support frame's data byte too); results 1 and 4 keep the exchange's
// record.
AckExchange::Row pageSizeRow(AckExchange::Row r) {
    r.statusNeedsData = false;
    return r;
}

// The page commands of the print road judge byte 4 the same way, but the no-support frame is
// neither a refusal nor an acceptance to them, whatever it carries: it costs a try.
AckExchange::Row pageRow(AckExchange::Row r) {
    // Built on the page-size rule, so a change to pageSizeRow reaches the print road's commands as
    // well.
    r = pageSizeRow(r);
    r.noSupportRetries = true;
    return r;
}

// One row per acknowledged command: its tries, time-outs, pauses, log lines and final record. The
// methods below differ only in their argument checks, their data bytes and the row they hand to
// AckExchange::run. Designated initializers must follow the order in which Row declares its
// fields, and a field left out keeps Row's default.
const struct {
    // pageInfo, pageHeightWidth and pageHeight all send 0x13 and differ in their data: six, four
    // and two bytes. pageInfo goes through pageRow, so a no-support frame costs it a try; the
    // other two go through pageSizeRow, where that frame's data byte is judged like any status.
    AckExchange::Row printStart, pageStart, pageInfo, pageEnd, printEnd, pageHeightWidth, pageHeight;
} kPage = {
    .printStart = pageRow({.command = 0x01, .tries = 5, .timeoutMs = 50, .firstLine = info("总开始"),
                           .timeoutLine = info("总开始超时"), .refuseLine = info("总开始拒绝"),
                           .refuseRecord = rec(9, "printer busy!"), .allowLine = info("总开始允许"),
                           .finalRecord = rec(22, "printer command timeout!"),
                           .finalLine = out("error:qvSetPrintAllTime timeout!")}),
    .pageStart = pageRow({.command = 0x03, .tries = 35, .timeoutMs = 50, .firstLine = info("发送页开始"),
                          .timeoutLine = info("接收页开始超时"), .timeoutPauseMs = 100,
                          .refuseLine = info("接收页开始拒绝"), .refusePauseMs = 700,
                          .allowLine = info("接收页开始允许"),
                          .finalRecord = rec(22, "printer command timeout or refuse!"),
                          .finalLine = error("error:qvSetPagePrint printer error!")}),
    .pageInfo = pageRow({.command = 0x13, .tries = 5, .timeoutMs = 50, .timeoutPauseMs = 100, .refusePauseMs = 100,
                         .finalRecord = rec(22, "printer command timeout or refuse!"),
                         .finalLine = out("error:setPageInfo printer error!")}),
    .pageEnd = pageRow({.command = 0xE3, .tries = 10, .timeoutMs = 50, .firstLine = info("页结束"),
                        .timeoutLine = info("页结束超时"), .timeoutPauseMs = 500, .refuseLine = info("页结束拒绝"),
                        .refusePauseMs = 100, .allowLine = info("页结束允许"),
                        .finalRecord = rec(22, "qvSetPageTerminal timeout!"),
                        .finalLine = error("qvSetPageTerminal printer timeout!")}),
    .printEnd = pageRow({.command = 0xF3, .tries = 15, .timeoutMs = 15, .firstLine = info("总结束"),
                         .timeoutLine = info("总结束超时"), .timeoutPauseMs = 500, .refuseLine = info("总结束拒绝"),
                         .refusePauseMs = 500, .allowLine = info("总结束允许"),
                         .finalRecord = rec(22, "qvSetPrintTerminal timeout!"),
                         .finalLine = error("qvSetPrintTerminal printer timeout!")}),
    .pageHeightWidth = pageSizeRow({.command = 0x13, .tries = 5, .timeoutMs = 50, .timeoutPauseMs = 100,
                                    .refusePauseMs = 100,
                                    .finalRecord = rec(22, "printer command timeout or refuse!"),
                                    .finalLine = info("error:qvSetPageHighWidth printer error!")}),
    .pageHeight = pageSizeRow({.command = 0x13, .tries = 5, .timeoutMs = 50, .timeoutPauseMs = 100,
                               .refusePauseMs = 100, .finalRecord = rec(22, "printer command timeout or refuse!"),
                               .finalLine = error("error:qvSetPageHigh printer error!")}),
};

}  // namespace

bool cPrinterV3::qvSetPrintAllTime() {
    // Refused before the mask below, which would otherwise turn -1 into 65535 and announce that
    // many pages. The count is the one startJob stored without checking it.
    if (m_jobPageCount < 0) {
        setPrintLastError(false, -3, "page count out of range!");
        return false;
    }
    // The page count travels in two bytes: a longer job still prints, the printer told the
    // count's low 16 bits (as the copy totals of other families go).
    const int sent = m_jobPageCount & kMaxField;
    // Logged only when the mask changed the number, for example 65541 pages sent as 5.
    if (sent != m_jobPageCount) QV_LOG_INFO << "page count " << m_jobPageCount << " sent as " << sent;
    return AckExchange::run(*this, kPage.printStart, be16(sent));
}

// The row allows 35 tries with 700 ms after a refusal, so a printer that keeps refusing can hold
// the caller for more than 23 seconds.
bool cPrinterV3::qvSetPagePrint() { return AckExchange::run(*this, kPage.pageStart, {0x01}); }

bool cPrinterV3::setPageInfo(int height, int width, int copies) {
    QV_LOG_INFO << "setPageInfo height:" << height << " width:" << width << " printCount" << copies;
    // All three values are checked before a byte is built, so an out-of-range call sends nothing
    // and leaves a -3 record.
    if (!inField(height) || !inField(width)) {
        setPrintLastError(false, -3, "page size out of range!");
        return false;
    }
    if (!inField(copies)) {
        setPrintLastError(false, -3, "copies out of range!");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    // The order of this list is the order on the wire: height, already in data, then width, then
    // copies.
    for (int v : {width, copies}) {
        const auto b = be16(v);
        data.insert(data.end(), b.begin(), b.end());
    }
    return AckExchange::run(*this, kPage.pageInfo, data);
}

bool cPrinterV3::qvSetPageHighWidth(int height, int width) {
    QV_LOG_INFO << "发送页高:" << height << " 页宽:" << width;
    // Unlike setPageInfo, a value out of range here gives only a console line and false; the
    // last-error record is not set.
    if (height < 0 || height > kMaxField || width < 0 || width > kMaxField) {
        Console::line("height and width must be 0~65535");
        return false;
    }
    std::vector<uint8_t> data = be16(height);
    const auto w = be16(width);
    data.insert(data.end(), w.begin(), w.end());
    return AckExchange::run(*this, kPage.pageHeightWidth, data);
}

bool cPrinterV3::qvSetPageHigh(int height) {
    if (height < 0 || height > kMaxField) {
        Console::line("height must be 0~65535");
        return false;
    }
    return AckExchange::run(*this, kPage.pageHeight, be16(height));
}

bool cPrinterV3::qvSetPageTerminal() { return AckExchange::run(*this, kPage.pageEnd, {0x01}); }
// endJob returns this result, and stopPrint and pausePrint reach it through endJob. With 15 tries
// and 500 ms after each time-out, a silent printer keeps their caller waiting for about 7 seconds.
bool cPrinterV3::qvSetPrintTerminal() { return AckExchange::run(*this, kPage.printEnd, {0x01}); }

bool cPrinterV3::getPrinterPageStatus(PageStatus& status) {
    const uint16_t word = 0xA3;
    const uint8_t one = 0x01;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &one, 1);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Zeroed for every try, so that a length byte left by an earlier answer cannot pass for
        // this one's.
        unsigned char reply[kRecvBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, sizeof reply, kReadSize, 50, answerFor(frame));
        // These two results end the query at once; the remaining tries are for silence and for
        // answers of another length.
        if (r == kSendRefused || r == kSendPortFailed) return false;
        // The second's pause also follows the last try, so three silent tries take at least 3
        // seconds before the failure is reported.
        if (r == kSendNoFrame) {
            Clock::sleepMs(1000);
            continue;
        }
        // Only the eight-byte answer is a page status; any other is asked again.
        if (reply[3] == status.size()) {
            // Byte 3 is the data length and the data starts at byte 4, so the ready level in
            // status bytes 4 and 5 comes from reply bytes 8 and 9.
            std::memcpy(status.data(), reply + 4, status.size());
            return true;
        }
    }
    // Callers must go by the result and not by the record: filled like this it reads as 65535
    // copies printed and a ready level of 65535.
    status.fill(0xFF);
    setPrintLastError(false, 22, "printer command timeout!");
    Console::line("error:getPrinterPageStatus timeout!");
    return false;
}

// Writes hw only on a good answer; on every failure the caller's values stay as they were and the
// last-error record says why.
bool cPrinterV3::getPrinterHardwareInfo(HardwareInfo& hw) {
    const uint16_t word = 0xA5;
    const uint8_t one = 0x01;
    std::vector<uint8_t> frame;
    buildPacket(frame, &word, &one, 1);
    for (int attempt = 0; attempt < 5; ++attempt) {
        unsigned char reply[kReplyBufferSize] = {};
        const int r = qvPrintSendCommand(frame, reply, kReadSize, 50, answerFor(frame));
        switch (r) {
        // The answer book's row for 0xA5 reads six data bytes, which are reply bytes 4 to 9.
        case kSendOk:
            hw.hwByte0 = reply[4];
            hw.hwByte1 = reply[5];
            // High byte first: 0x01 0x2C gives 1 * 256 + 44 = 300 rows.
            hw.pageRowLimit = reply[6] << 8 | reply[7];
            hw.readyThreshold = reply[8] << 8 | reply[9];
            return true;
        case kSendRefused:
        case kSendPortFailed:
            setPrintLastError(false, -1, "getPrinterHardwareInfo printer disconnect!");
            return false;
        case kSendNoSupport:
            setPrintLastError(false, -3, "no support!");
            return false;
        // Any other result, a missing frame included, is asked again without a pause. This break
        // leaves the switch, not the loop.
        default:
            break;
        }
    }
    setPrintLastError(false, -1, "getPrinterHardwareInfo printer command timeout!");
    QV_LOG_ERROR << "error:getPrinterHardwareInfo timeout error!";
    return false;
}

bool cPrinterV3::qvAskAfterPause(int rowIndex, unsigned char*, int* errorRow) {
    QV_LOG_INFO << "200行暂停";
    // The callback lets a stop or pause from another thread end the wait for a printer that stays
    // silent. When the printer wants rows again, errorRow receives the row to restart from.
    return RowCommands::pauseQuestion(*this, kRowLimits, rowIndex, 50, errorRow, [this] { return jobEnded(); });
}
