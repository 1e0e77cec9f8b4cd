// A USB printer through the maker's port library Sorvelink.DLL (loaded by the constructor).
#pragma once
#include "valdric/Connection.h"

namespace bsdk {
class SorvelinkLibrary;
}

class VALDRIC_API ConnectionUSB : public Connection {
public:
    // Loads the port library (code 4 when it or one of its functions is missing).
    explicit ConnectionUSB(tagPortInfoUSBClass* record);
    ~ConnectionUSB() override;  // closes a printer left open, releases the library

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
    tagPortInfoUSBClass m_record{};
    int m_handle = -1;
    bsdk::SorvelinkLibrary* m_library = nullptr;
};
