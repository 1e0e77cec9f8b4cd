/*
 * Puts a logging front on the device code: opening may throw, but read and write turn a
 * std::exception into an error line and an empty result. Each direction has its own mutex, so a
 * read can wait while a write goes out. close and setTimeout take neither lock.
 */
#include "third/serial/Serial.h"

#include <mutex>

#include "third/serial/SerialImpl.h"
#include "unit/log/Log.h"

namespace serial {
std::string hexPairs(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        // High half first, with leading zeros kept: 0x0F gives "0f ".
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
        out += ' ';
    }
    return out;
}

Serial::Serial(const std::string& port, uint32_t baudrate, Timeout timeout, int byteSize, int parity, int stopBits,
               int flowControl)
    : m_impl(std::make_unique<SerialImpl>(port, baudrate, byteSize, parity, stopBits, flowControl)) {
    setTimeout(timeout);
}

Serial::~Serial() = default;

void Serial::close() { m_impl->close(); }
bool Serial::isOpen() const { return m_impl->isOpen(); }
void Serial::setTimeout(const Timeout& timeout) { m_impl->setTimeout(timeout); }

std::string Serial::read(size_t n) {
    std::string result;
    try {
        std::lock_guard<std::mutex> lk(m_impl->readMutex);
        result.resize(n);
        size_t got = m_impl->read(reinterpret_cast<uint8_t*>(result.data()), n);
        // Cuts the buffer to what arrived: 10 bytes of a requested 128 leave a text of 10.
        result.resize(got);
    } catch (const std::exception& e) {
        result.clear();
        QV_LOG_ERROR << "read exception:" << e.what();
        return result;
    }
    QV_LOG_INFO << "read message:" << hexPairs(reinterpret_cast<const uint8_t*>(result.data()), result.size());
    return result;
}

size_t Serial::write(const std::vector<uint8_t>& data) {
    try {
        // Logged before the write, so the bytes are on record even when the write then fails.
        QV_LOG_INFO << "write message:" << hexPairs(data.data(), data.size());
        std::lock_guard<std::mutex> lk(m_impl->writeMutex);
        if (data.empty()) return 0;
        return m_impl->write(data.data(), data.size());
    } catch (const std::exception& e) {
        QV_LOG_ERROR << "write exception:" << e.what();
        return 0;
    }
}

}  // namespace serial
