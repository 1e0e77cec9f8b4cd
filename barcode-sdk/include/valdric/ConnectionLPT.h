// A printer on a parallel port ("LPT1": a port map line, else /dev/lp0).
#pragma once
#include "valdric/Connection.h"

class VALDRIC_API ConnectionLPT : public Connection {
public:
    explicit ConnectionLPT(tagPortInfoLPT* record);
    ~ConnectionLPT() override;  // closes a port left open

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
    // Up to max bytes that arrive within waitMs; 0 when none came. Code 3 on a port failure.
    unsigned int readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) override;

private:

    tagPortInfoLPT m_record{};
    int m_fd = -1;
    // The port's read and write time-outs (3000 ms after connect, as a serial port's are set).
    unsigned int m_readConstant = 3000;
    unsigned int m_writeConstant = 3000;
};
