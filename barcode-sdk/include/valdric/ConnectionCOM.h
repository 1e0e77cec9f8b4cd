// A printer on a serial port ("COM1" through the port map, or a device path).
#pragma once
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

private:
    void writeTimeouts(const char* op, unsigned int readConstant, unsigned int writeConstant);

    tagPortInfoCOM m_record{};
    bsdk::ComDevice* m_port = nullptr;  // null while closed
};
