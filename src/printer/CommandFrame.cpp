/*
 * Wraps a command byte and its data into a frame through cPrinter::buildPacket, and splits
 * integers into high byte and low byte for that data.
 */
#include "src/printer/CommandFrame.h"

#include "src/printer/cPrinter.h"

std::vector<uint8_t> CommandFrame::of(uint8_t command, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    cPrinter::buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    return frame;
}

// 300 gives 0x01 0x2C, and -1 gives 0xFF 0xFF.
std::vector<uint8_t> CommandFrame::be16(int v) {
    return {static_cast<uint8_t>((v >> 8) & 0xFF), static_cast<uint8_t>(v & 0xFF)};
}

void CommandFrame::appendBe16(std::vector<uint8_t>& data, int v) {
    data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    data.push_back(static_cast<uint8_t>(v & 0xFF));
}
