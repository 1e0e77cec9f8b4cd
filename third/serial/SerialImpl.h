#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "third/serial/Serial.h"

namespace serial {

// The device behind a Serial: opening, line settings, time-outs and the raw reads and writes.
// Throws IOException / PortNotOpenedException / std::invalid_argument; Serial catches what its
// callers must not see. Not thread-safe by itself: Serial serialises reads and writes.
class Serial::SerialImpl {
public:
    SerialImpl(const std::string& port, uint32_t baudrate, int byteSize, int parity, int stopBits, int flowControl);
    virtual ~SerialImpl();
    SerialImpl(const SerialImpl&) = delete;
    SerialImpl& operator=(const SerialImpl&) = delete;

    // open() = openDevice() + applyLineSettings(), closing the device again when the settings fail.
    void open();
    // Opens the device only (IOException when it cannot be opened).
    void openDevice();
    // Writes baud rate, byte size, parity, stop bits and flow control; IOException carrying the
    // system error (EBADF, EINVAL, ...) when the device refuses them.
    void applyLineSettings();
    void close();
    // The port the next open() or openDevice() opens.
    void setPortName(const std::string& port) { m_port = port; }
    bool isOpen() const { return m_fd >= 0; }
    void setTimeout(const Timeout& timeout);
    // Up to n bytes into buffer within the read time-out; the count read.
    size_t read(uint8_t* buffer, size_t n);
    // Writes within the write time-out; the count written.
    size_t write(const uint8_t* data, size_t n);
    // Bytes received and not read yet (FIONREAD). IOException with the system error on failure.
    size_t bytesWaiting();
    // Raises or drops DTR and RTS. Lines that the device does not have (a pseudo-terminal) are
    // skipped silently; other failures throw IOException with the system error.
    void setModemLines(bool dtr, bool rts);

    // One lock for reads and one for writes, so a read and a write may overlap.
    std::mutex readMutex;
    std::mutex writeMutex;

private:

    std::string m_port;
    int m_fd = -1;
    Timeout m_timeout{};
    uint32_t m_baudrate;
    int m_parity;
    int m_byteSize;
    int m_stopBits;
    int m_flowControl;
};

}  // namespace serial
