/*
 * Builds a firmware transfer frame front to back in one vector, then appends a check computed over
 * what follows the two head bytes, and the tail.
 */
#include "src/printer/FirmwareFrame.h"

#include "src/printer/FirmwareFile.h"

std::vector<uint8_t> FirmwareFrame::build(const uint8_t* command, const uint8_t* data, int n, Check check) {
    if (!command || !data || n < 0 || n > kMaxData) return {};
    std::vector<uint8_t> frame = {0x55, 0x55, command[0], command[1], command[2], static_cast<uint8_t>(n)};
    frame.insert(frame.end(), data, data + n);
    // Points into the frame's own storage, so the check must be complete before the first
    // push_back, which may move it.
    const uint8_t* body = frame.data() + 2;
    const size_t bodySize = frame.size() - 2;
    if (check == Check::Crc) {
        const uint32_t crc = FirmwareFile::crc32(body, bodySize);
        // 0x12345678 goes out as 12 34 56 78.
        for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<uint8_t>(crc >> shift));
    } else {
        uint8_t x = 0;
        for (size_t i = 0; i < bodySize; ++i) x ^= body[i];
        frame.push_back(x);
    }
    frame.push_back(0xAA);
    frame.push_back(0xAA);
    return frame;
}
