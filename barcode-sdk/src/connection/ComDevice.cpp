#include "connection/ComDevice.h"

namespace bsdk {

// An empty name keeps the implementation closed until openDevice().
ComDevice::ComDevice(const std::string& port, uint32_t baud, int dataBits, int parity, int stopBits, int flowControl)
    : m_port(std::string(), baud, dataBits, parity, stopBits, flowControl) {
    m_port.setPortName(port);
}

void ComDevice::applyTimeouts() {
    m_port.setTimeout(serial::Timeout{0xFFFFFFFFu, readConstant, 0, writeConstant, 0});
}

}  // namespace bsdk
