#pragma once
#include <cstdint>
#include <vector>

#include "src/printer/cPrinter.h"

// The frame of one command and its data (layout: cPrinter::buildPacket).
inline std::vector<uint8_t> commandFrame(uint8_t command, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> frame;
    const uint16_t word = command;
    cPrinter::buildPacket(frame, &word, data.data(), static_cast<int>(data.size()));
    return frame;
}
