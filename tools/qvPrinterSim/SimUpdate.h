#pragma once
#include <cstdint>
#include <vector>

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
    // request for the first block). program: the start command that began it (0xF5 the firmware,
    // 0xF7 an R7's front panel). order: the blocks asked for, in this order, before the printer
    // asks past the highest of them (empty: 0, 1, 2 ...). fileCrc false (CRC-checked blocks
    // only): no 0x90 / 0x91, the first block is asked at once and the image is judged without a
    // file CRC.
    Bytes start(Check check, uint8_t program = 0xF5, std::vector<int> order = {}, bool fileCrc = true);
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
    // Which program the last update was for: its start command (0 before any update).
    uint8_t program() const { return m_program; }

private:
    Bytes request(int block);
    // The block asked for after block `sent` arrived.
    int nextBlock(int sent, bool repeatRequests);

    Check m_check = Check::None;
    Check m_lastCheck = Check::None;
    uint32_t m_expectedCrc = 0;
    bool m_haveCrc = false;
    bool m_fileCrc = true;
    Bytes m_image;
    bool m_finished = false;
    int m_requests = 0;
    int m_blocks = 0;
    std::vector<int> m_order;
    size_t m_orderAt = 0;
    int m_highest = -1;
    uint8_t m_program = 0;
};

}  // namespace qvsim
