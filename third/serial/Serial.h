#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace serial {

// Time-outs in milliseconds. Every caller builds {0xFFFFFFFF, t, 0, t, 0} for a command time-out t:
// a read returns what arrived within t in total, or earlier once n bytes are there.
struct Timeout {
    uint32_t interByteTimeout = 0;
    uint32_t readTimeoutConstant = 0;
    uint32_t readTimeoutMultiplier = 0;
    uint32_t writeTimeoutConstant = 0;
    uint32_t writeTimeoutMultiplier = 0;

    static Timeout command(uint32_t ms) { return Timeout{0xFFFFFFFFu, ms, 0, ms, 0}; }
};

// One COM port of the machine.
struct PortInfo {
    std::string portName;      // "COM3"
    std::string friendlyName;  // the device's friendly name
    std::string hardwareId;    // e.g. "USB\VID_1A86&PID_7523&REV_0264"
};

class PortNotOpenedException : public std::exception {
public:
    explicit PortNotOpenedException(const std::string& description);
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

class IOException : public std::exception {
public:
    // errorNumber: the system error behind the failure (errno), 0 when there is none.
    IOException(std::string file, int line, const std::string& description, int errorNumber = 0);
    const char* what() const noexcept override { return m_what.c_str(); }
    int errorNumber() const { return m_errno; }

private:
    std::string m_file;
    int m_line;
    int m_errno;
    std::string m_what;
};

// A COM port, opened by its name ("COM7", resolved through platform/PortResolver.h, or a device
// path) in the constructor. Raw 8-bit line: no signals, no flow-control characters, no line-end
// translation. read and write never throw:
// failures are logged and show as an empty text or a count of 0. A read and a write may run on
// two threads at once; close and setTimeout must not race a read or a write.
class Serial {
public:
    // Opens the port unless port is empty (then a closed object). Throws IOException
    // ("Specified port, COM9, does not exist." and the other opening texts) or
    // std::invalid_argument for a bad byte size, parity or stop-bits code.
    // byteSize 5..8; parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits 1 one, 2 two,
    // 3 one and a half; flowControl 0 none, 1 software, 2 hardware.
    Serial(const std::string& port, uint32_t baudrate, Timeout timeout, int byteSize = 8, int parity = 0,
           int stopBits = 1, int flowControl = 0);
    virtual ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    void close();
    bool isOpen() const;
    void setTimeout(const Timeout& timeout);
    // Blocks until n bytes arrived or the read time-out ran out; what arrived (maybe empty).
    std::string read(size_t n);
    // Blocks until written or the write time-out ran out; the number of bytes written.
    size_t write(const std::vector<uint8_t>& data);

    class SerialImpl;

private:
    std::unique_ptr<SerialImpl> m_impl;
};

// The bytes as lower-case hex pairs, each followed by one blank ("55 aa 0f "); empty for none.
// The form of the port's "read message:"/"write message:" log lines.
std::string hexPairs(const uint8_t* data, size_t size);

// Every COM port of the machine, in a stable order (see platform/PortList.h).
std::vector<PortInfo> listPorts();

}  // namespace serial
