#pragma once
#include <cstdint>
#include <vector>

// The frames of a firmware transfer: 55 55, a command byte with two parameter bytes (a block
// number, high byte first), the data length (one byte), the data, then either a CRC-32 of
// command through data (most significant byte first) or one XOR byte of the same, and AA AA.
class FirmwareFrame {
public:
    enum class Check { Crc, Xor };
    static constexpr int kMaxData = 255;

    // The frame, or an empty vector when command or data is null or n is outside 0..255.
    static std::vector<uint8_t> build(const uint8_t* command, const uint8_t* data, int n, Check check);
};
