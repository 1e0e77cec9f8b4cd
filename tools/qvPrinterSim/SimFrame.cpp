/*
 * Builds wire frames with their XOR check byte and tells whether two frames are the same request.
 */
#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

uint8_t SimFrame::checkByte(const uint8_t* begin, const uint8_t* end) {
    uint8_t x = 0;
    for (const uint8_t* p = begin; p != end; ++p) x ^= *p;
    return x;
}

Bytes SimFrame::build(uint8_t command, const Bytes& data) {
    Bytes f = {0x55, 0x55, command};
    if (data.size() <= 255) {
        f.push_back(static_cast<uint8_t>(data.size()));
    } else {
        f.push_back(static_cast<uint8_t>(data.size() >> 8));
        f.push_back(static_cast<uint8_t>(data.size()));
    }
    f.insert(f.end(), data.begin(), data.end());
    // The check skips the 55 55 head and covers command, length and data: command 01 with data 01
    // gives 01 ^ 01 ^ 01 = 01.
    f.push_back(checkByte(f.data() + 2, f.data() + f.size()));
    f.push_back(0xAA);
    f.push_back(0xAA);
    return f;
}

bool SimFrame::sameRequestAs(const SimFrame& before) const {
    return !block && !before.block && before.command == command && before.data == data;
}

}  // namespace qvsim
