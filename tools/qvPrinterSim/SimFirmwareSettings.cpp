// The settings a simulated first-generation printer stores, and its firmware update.
#include <map>

#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {
namespace {

// Setting command -> the profile field it writes and the values the printer takes.
struct SettingRow {
    uint8_t SimProfile::*field;
    uint8_t min, max;
};

const std::map<uint8_t, SettingRow>& settingTable() {
    static const std::map<uint8_t, SettingRow> t = {
        {0x21, {&SimProfile::density, 1, 5}},  {0x22, {&SimProfile::speed, 1, 5}},
        {0x23, {&SimProfile::labelType, 1, 5}}, {0x26, {&SimProfile::language, 1, 2}},
        {0x27, {&SimProfile::autoOff, 1, 4}},  {0x8E, {&SimProfile::paper, 1, 5}},
    };
    return t;
}

}  // namespace

// Every setting answers with status 1 when taken, 0 for a value out of range: paper as 0x8F, the
// others with an open code (today the next).
std::optional<SimFirmware::Reply> SimFirmware::setting(const SimFrame& f) {
    constexpr uint8_t kPaper = 0x8E;
    Reply r = f.command == kPaper ? acknowledge(f.command) : ackOpen(f.command);
    const SettingRow& row = settingTable().at(f.command);
    if (f.data.size() != 1 || f.data[0] < row.min || f.data[0] > row.max) return Reply{r.refusal, r.refusal, {}};
    m_profile.*(row.field) = f.data[0];
    return r;
}

// Factory settings: the model's own profile values.
std::optional<SimFirmware::Reply> SimFirmware::reset(const SimFrame& f) {
    const SimProfile defaults = SimProfile::find(m_profile.model).value_or(SimProfile{});
    for (const auto& [command, row] : settingTable()) m_profile.*(row.field) = defaults.*(row.field);
    return ackOpen(f.command);
}

int SimFirmware::blockCheckBytes() const {
    switch (m_update.check()) {
    case SimUpdate::Check::Crc: return 4;
    case SimUpdate::Check::Xor: return 1;
    case SimUpdate::Check::None: break;
    }
    return 0;
}

// A printer from firmware 2 on takes the file's CRC first; older ones ask for block 0 at once.
std::optional<SimFirmware::Reply> SimFirmware::updateStart(const SimFrame& f) { return startUpdate(f); }

std::optional<SimFirmware::Reply> SimFirmware::startUpdate(const SimFrame& f) {
    if (f.data.size() != 2) return noSupport(f.command);
    Reply r = ackOpen(f.command);
    // The generation-2 K6T's old update path: CRC-checked blocks below firmware 2 too, without
    // the file's CRC.
    const bool fileCrc = m_profile.firmware[0] >= 2;
    const bool crcBlocks = fileCrc || m_profile.crcBlocksBeforeFirmware2;
    Bytes first = m_update.start(crcBlocks ? SimUpdate::Check::Crc : SimUpdate::Check::Xor, f.command,
                                 m_profile.blockRequests, fileCrc);
    // Without the go-ahead the host never hears from the printer again.
    if (!m_profile.noGoAhead) r.followUp = std::move(first);
    return r;
}

namespace {

std::optional<SimFirmware::Reply> orSilence(Bytes answer) {
    if (answer.empty()) return std::nullopt;
    return SimFirmware::Reply{std::move(answer), {}, {}};
}

}  // namespace

std::optional<SimFirmware::Reply> SimFirmware::updateCrc(const SimFrame& f) { return orSilence(m_update.crc(f.data)); }

std::optional<SimFirmware::Reply> SimFirmware::updateBlock(const SimFrame& f) {
    return orSilence(m_update.block(f.data, m_profile.repeatBlockRequests));
}

std::optional<SimFirmware::Reply> SimFirmware::updateEnd(const SimFrame&) {
    return orSilence(m_update.end(m_profile.rejectUpdate));
}

std::optional<SimFirmware::Reply> SimFirmware::updateFinish(const SimFrame&) {
    m_update.finish();
    return std::nullopt;
}

}  // namespace qvsim
