// The open serial port of a ConnectionCOM: the quiet termios layer of third/serial with the
// Windows port's time-out record (read interval, read constant, write constant).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "third/serial/SerialImpl.h"

namespace bsdk {

class ComDevice {
public:
    // Line settings as serial::Serial takes them (stop bits 1, 2, 3 = one and a half).
    ComDevice(const std::string& port, uint32_t baud, int dataBits, int parity, int stopBits, int flowControl);
    serial::Serial::SerialImpl& port() { return m_port; }

    // The port's time-outs in milliseconds; a read waits until its bytes came or readConstant.
    uint32_t readConstant = 3000;
    uint32_t writeConstant = 3000;
    void applyTimeouts();

private:
    serial::Serial::SerialImpl m_port;
};

}  // namespace bsdk
