// A printer on a serial port ("COM1" through the port map, or a device path).
#pragma once
#include <cstddef>

#include "valdric/Connection.h"

namespace bsdk {
class ComDevice;
}

class VALDRIC_API ConnectionCOM : public Connection {
public:
    explicit ConnectionCOM(tagPortInfoCOM* record);
    ~ConnectionCOM() override;  // closes a port left open

    void discoverDevice(char* buffer, unsigned int size, unsigned int* length) override;
    void connect(tagPortInfo* record) override;
    void read(unsigned char* buffer, unsigned int size, unsigned int* length) override;
    void write(const char* file_path) override;
    void write(const unsigned char* data, unsigned int size, unsigned int* length) override;
    void getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) override;
    void setReadTimeout(unsigned int ms) override;
    void setWriteTimeout(unsigned int ms) override;
    void disconnect() override;

protected:
    unsigned int readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) override;

private:
    void writeTimeouts(const char* op, unsigned int readConstant, unsigned int writeConstant);
    // The bytes in the input queue (code 3 "ClearCommError failed." on a port failure).
    size_t queued();
    // Reads n bytes of the queue into buffer (code 3 "ReadFile failed."); the count read.
    size_t readQueued(unsigned char* buffer, size_t n);

    tagPortInfoCOM m_record{};
    bsdk::ComDevice* m_port = nullptr;  // null while closed
};
