/*
 * Builds the status, tag, counter and RFID record answers purely from the profile and the request,
 * keeping no state between calls. Status positions come from the caller's layout. Codes the
 * protocol leaves open pass through openAnswerCode, while 0xDD and 0x63 are written as they are.
 */
#include "tools/qvPrinterSim/SimConsumables.h"

#include "tools/qvPrinterSim/SimAnswerCodes.h"

namespace qvsim {
namespace {

// High byte first: 1002 goes out as 03 EA. Bits above the low 16 are dropped.
void put16(Bytes& d, int v) {
    d.push_back(static_cast<uint8_t>(v >> 8));
    d.push_back(static_cast<uint8_t>(v));
}

}  // namespace

SimFirmware::Reply statusAnswer(const SimProfile& p, const StatusLayout& layout) {
    Bytes d(static_cast<size_t>(layout.dataBytes), 0);
    auto put = [&](int replyByte, uint8_t v) {
        // Reply bytes 0-3 precede the data, so cap at reply byte 13 lands in d[9]. A position of
        // -1 or past the data writes nothing.
        if (replyByte >= 4 && replyByte - 4 < layout.dataBytes) d[static_cast<size_t>(replyByte - 4)] = v;
    };
    put(layout.cap, p.capStatus);
    put(layout.power, p.power);
    put(layout.paper, p.paperStatus);
    put(layout.rfid, p.rfidStatus);
    put(layout.ready, p.reportReady);
    return {SimFrame::build(0xDD, d), {}};
}

SimFirmware::Reply tagAnswer(const SimProfile& p, const SimFrame& f) {
    if (f.data.size() != 1) return SimFirmware::noSupport(p, f.command);
    const int k = f.data[0];
    if (k < 1 || k > p.tagRecords) return {SimFrame::build(0x63, {0}), {}};
    Bytes d;
    // Record 2 has UUID bytes 0x20 to 0x27 and counts 1002 and 20, so a test can tell records
    // apart.
    for (int i = 0; i < 8; ++i) d.push_back(static_cast<uint8_t>(0x10 * k + i));
    put16(d, 1000 + k);  // restriction count
    put16(d, 10 * k);    // used count
    return {SimFrame::build(openAnswerCode(p, f.command, 0x62), d), {}};
}

SimFirmware::Reply countersAnswer(const SimProfile& p) {
    Bytes d;
    put16(d, p.counterLimit);
    put16(d, p.counterUsed);
    return {SimFrame::build(openAnswerCode(p, 0x54, 0x64), d), {}};
}

SimFirmware::Reply rfidRecordAnswer(const SimProfile& p) {
    if (p.rfidRecord == SimProfile::RfidRecord::Unsupported) return SimFirmware::noSupport(p, 0x1A);
    const uint8_t code = openAnswerCode(p, 0x1A, 0x2A);
    if (p.rfidRecord == SimProfile::RfidRecord::Refused) return {SimFrame::build(code, {0x00}), {}};
    Bytes d = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    const std::string barcode = "BC123", batch = "LOT7";
    d.push_back(static_cast<uint8_t>(barcode.size()));
    d.insert(d.end(), barcode.begin(), barcode.end());
    d.push_back(static_cast<uint8_t>(batch.size()));
    d.insert(d.end(), batch.begin(), batch.end());
    put16(d, p.counterLimit);
    put16(d, p.counterUsed);
    d.push_back(3);  // paper type
    return {SimFrame::build(code, d), {}};
}

}  // namespace qvsim
