#pragma once
#include <cstdint>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// The firmware-update side of a simulated printer. After the host announces an update (0xF5)
// the printer talks in block frames: 55 55, command, two parameter bytes, length, data, a check
// (CRC-32 big-endian for printers from firmware 2, one XOR byte before), AA AA. The printer asks
// for each block by number (0x9A); the host sends it (0x9B), ends with 0x9C, gets the verdict
// (0x9D) and finishes with 0x92. Printers from firmware 2 first ask for the file's CRC (0x90,
// answered by 0x91) and judge the received image by it.
class SimUpdate {
public:
    enum class Check { None, Crc, Xor };  // None: not updating, the host talks in command frames

    static constexpr int kBlockSize = 255;

    // The announcement was accepted: the first unasked message the printer sends (0x90 or the
    // request for block 0).
    // fileCrc false (CRC-checked blocks only): no 0x90 / 0x91, block 0 is asked at once and the
    // image is judged without a file CRC.
    Bytes start(Check check, bool fileCrc = true);
    // The printer gave up (the host went back to command frames).
    void abandon() { m_check = Check::None; }
    Check check() const { return m_check; }

    // Answers to the block frames (data = the two parameter bytes, then the payload); empty
    // where the printer says nothing.
    Bytes crc(const Bytes& data);
    Bytes block(const Bytes& data, bool repeatRequests);
    Bytes end(bool reject);
    void finish();

    // A printer message in the current block layout.
    Bytes message(uint8_t command, uint8_t p1, uint8_t p2, const Bytes& data) const;
    static uint32_t crc32(const uint8_t* p, size_t n);

    const Bytes& image() const { return m_image; }
    bool finished() const { return m_finished; }
    int requests() const { return m_requests; }
    int blocksReceived() const { return m_blocks; }

private:
    Bytes request(int block);

    Check m_check = Check::None;
    Check m_lastCheck = Check::None;
    uint32_t m_expectedCrc = 0;
    bool m_haveCrc = false;
    bool m_fileCrc = true;
    Bytes m_image;
    bool m_finished = false;
    int m_requests = 0;
    int m_blocks = 0;
};

}  // namespace qvsim
