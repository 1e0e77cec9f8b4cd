// A network printer on a raw TCP port (9100 style) through the maker's port library
// VlxNetPortAPI.DLL (loaded by the constructor); ConnectionWIFI is the same under another name.
#pragma once
#include "valdric/Connection.h"

namespace bsdk {
class NetPortLibrary;
}

class VALDRIC_API ConnectionNet : public Connection {
public:
    // Loads the port library (code 4 when it or one of its functions is missing).
    explicit ConnectionNet(tagPortInfoNet* record);
    ~ConnectionNet() override;  // closes a port left open, releases the library

    // Rounds of the port library's discovery in both modes, a second apart at most, until the
    // discover time-out has passed or, once a printer answered, two rounds in a row found no new
    // one; blocks that long.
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
    ConnectionNet(tagPortInfoNet* record, const char* className, uint32_t portType);
    unsigned int readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) override;
    void connectNet(tagPortInfo* record);
    void discoverNet(char* buffer, unsigned int size, unsigned int* length);

    const char* m_className;
    uint32_t m_portType;
    tagPortInfoNet m_record{};
    int m_handle = 0;  // positive while open
    bsdk::NetPortLibrary* m_library = nullptr;
};

class VALDRIC_API ConnectionWIFI : public ConnectionNet {
public:
    explicit ConnectionWIFI(tagPortInfoNet* record);
    void discoverDevice(char* buffer, unsigned int size, unsigned int* length) override;
    void connect(tagPortInfo* record) override;
};
