/*
 * Plays the printer's side of a firmware update, where the printer asks and the host delivers.
 * start() resets the transfer and returns the first message, then each block() stores a payload
 * and returns the next request, until end() gives the verdict and finish() closes. With a file CRC
 * expected, crc() must come between start() and the first block. m_check says whether an update is
 * running, and crc(), block() and end() return nothing when it is None.
 */
#include "tools/qvPrinterSim/SimUpdate.h"

#include <zlib.h>

#include <algorithm>

namespace qvsim {

uint32_t SimUpdate::crc32(const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(::crc32(::crc32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

Bytes SimUpdate::message(uint8_t command, uint8_t p1, uint8_t p2, const Bytes& data) const {
    Bytes f;
    f.reserve(data.size() + 12);
    for (uint8_t b : {uint8_t{0x55}, uint8_t{0x55}, command, p1, p2, static_cast<uint8_t>(data.size())}) f.push_back(b);
    for (uint8_t b : data) f.push_back(b);
    // After finish() or abandon() the check is None, so m_lastCheck keeps messages in the layout
    // of the last update.
    if (m_check == Check::Xor || (m_check == Check::None && m_lastCheck == Check::Xor)) {
        // The check starts at the command byte, past the two 55 bytes; the CRC below covers the
        // same range.
        f.push_back(SimFrame::checkByte(f.data() + 2, f.data() + f.size()));
    } else {
        const uint32_t c = crc32(f.data() + 2, f.size() - 2);
        for (int shift = 24; shift >= 0; shift -= 8) f.push_back(static_cast<uint8_t>(c >> shift));
    }
    f.push_back(0xAA);
    f.push_back(0xAA);
    return f;
}

Bytes SimUpdate::request(int block) {
    ++m_requests;
    return message(0x9A, static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block), {});
}

Bytes SimUpdate::start(Check check, uint8_t program, std::vector<int> order, bool fileCrc) {
    m_check = m_lastCheck = check;
    m_program = program;
    m_haveCrc = false;
    m_fileCrc = fileCrc;
    m_image.clear();
    m_finished = false;
    m_requests = 0;
    m_blocks = 0;
    m_order = std::move(order);
    m_orderAt = 0;
    m_highest = -1;
    return check == Check::Crc && fileCrc ? message(0x90, 0, 0, {}) : request(nextBlock(-1, false));
}

int SimUpdate::nextBlock(int sent, bool repeatRequests) {
    m_highest = std::max(m_highest, sent);
    // Asks for block 0 again and again without using up the requested order.
    if (repeatRequests) return 0;
    // With the order 0, 3, 1 the requests are 0, 3, 1 and then 4, one past the highest block
    // received. An empty order starts at -1 + 1 = 0.
    if (m_orderAt < m_order.size()) {
        const int n = m_order[m_orderAt++];
        return n;
    }
    // Past the highest block asked for: the host answers a request past its file's end with
    // the end command.
    return m_highest + 1;
}

Bytes SimUpdate::crc(const Bytes& data) {
    if (m_check != Check::Crc || data.size() != 6) return {};
    // The first two bytes are the frame's parameters, so the CRC starts at index 2, high byte
    // first.
    m_expectedCrc = uint32_t(data[2]) << 24 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
    m_haveCrc = true;
    return request(nextBlock(-1, false));
}

Bytes SimUpdate::block(const Bytes& data, bool repeatRequests) {
    if (m_check == Check::None || data.size() < 2) return {};
    const int n = data[0] << 8 | data[1];
    // Block 2 starts at byte 510. A block that arrives early leaves zeros in the gap before it,
    // and a repeated one overwrites its place but is counted again.
    const size_t at = size_t(n) * kBlockSize;
    const size_t len = data.size() - 2;
    if (m_image.size() < at + len) m_image.resize(at + len);
    std::copy(data.begin() + 2, data.end(), m_image.begin() + static_cast<long>(at));
    ++m_blocks;
    return request(nextBlock(n, repeatRequests));
}

Bytes SimUpdate::end(bool reject) {
    if (m_check == Check::None) return {};
    bool good = !reject;
    // Without a file CRC to compare, only the caller's reject flag decides.
    if (m_check == Check::Crc && m_fileCrc)
        good = good && m_haveCrc && crc32(m_image.data(), m_image.size()) == m_expectedCrc;
    return message(0x9D, 0, 0, {static_cast<uint8_t>(good ? 1 : 0)});
}

void SimUpdate::finish() {
    if (m_check == Check::None) return;
    m_finished = true;
    m_check = Check::None;
}

}  // namespace qvsim
