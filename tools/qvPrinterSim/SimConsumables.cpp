#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

void putBe16(Bytes& d, uint16_t v) {
    d.push_back(static_cast<uint8_t>(v >> 8));
    d.push_back(static_cast<uint8_t>(v));
}

void putText(Bytes& d, const std::string& text) {
    d.push_back(static_cast<uint8_t>(text.size()));
    d.insert(d.end(), text.begin(), text.end());
}

}  // namespace

SimFirmware::Reply SimConsumables::tagRecord(const SimProfile& p, const SimFrame& f) {
    if (f.data.size() != 1) return SimFirmware::noSupport(f.command);
    const size_t d = f.data[0];
    if (d >= 1 && d <= p.tagRecords.size()) return {SimFrame::build(0x62, p.tagRecords[d - 1]), {}};
    return {SimFrame::build(0x63, {0x00}), {}};
}

SimFirmware::Reply SimConsumables::counters(const SimProfile& p, const SimFrame& f) {
    if (f.data.size() != 1) return SimFirmware::noSupport(f.command);
    Bytes d;
    putBe16(d, p.restrictionCount);
    putBe16(d, p.usedCount);
    return {SimFrame::build(0x64, d), {}};
}

SimFirmware::Reply SimConsumables::rfidRecord(const SimProfile& p, const SimFrame& f) {
    if (f.data.size() != 1 || p.rfidRecord == SimProfile::RfidRecord::Unsupported)
        return SimFirmware::noSupport(f.command);
    if (p.rfidRecord == SimProfile::RfidRecord::Refused) return {SimFrame::build(0x2A, {0x00}), {}};
    Bytes d = p.rollUuid;
    putText(d, p.rollBarcode);
    putText(d, p.rollBatch);
    putBe16(d, p.rollRestriction);
    putBe16(d, p.rollUsed);
    d.push_back(p.rollPaperType);
    return {SimFrame::build(0x2A, d), {}};
}

}  // namespace qvsim
