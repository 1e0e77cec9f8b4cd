#pragma once
#include <cstdint>
#include <vector>

// Frames of the maker's protocol built from a command byte and its data, and the big-endian
// 16-bit fields their data carry (shift and mask: negative values and values past 65535 keep
// their low 16 bits).
class CommandFrame {
public:
    static std::vector<uint8_t> of(uint8_t command, const std::vector<uint8_t>& data);
    static std::vector<uint8_t> be16(int v);
    static void appendBe16(std::vector<uint8_t>& data, int v);
};
