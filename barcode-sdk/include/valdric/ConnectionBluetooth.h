// Placeholders of the Bluetooth ports: every operation returns at once without effect and connect
// never sets the connected flag, so no printer can be built on them.
#pragma once
#include "valdric/Connection.h"

// Gives two Bluetooth port kinds the full Connection interface, so code that holds a Connection
// pointer can be handed either one. Both classes fill every pure virtual slot of the base, without
// which they could not be constructed. Neither overrides readWaiting, so readArriving falls back
// on the base version, which has no port.
class VALDRIC_API ConnectionBluetooth : public Connection {
public:
    explicit ConnectionBluetooth(tagPortInfoBlue* record);
    void discoverDevice(char* buffer, unsigned int size, unsigned int* length) override;
    void connect(tagPortInfo* record) override;
    void read(unsigned char* buffer, unsigned int size, unsigned int* length) override;
    // Both write overloads must stay: each is pure in Connection, and declaring only one would
    // also hide the other from callers using this type.
    void write(const char* file_path) override;
    void write(const unsigned char* data, unsigned int size, unsigned int* length) override;
    // Prints "Bluetoth MFI.\n" on the standard output, as the maker's library does.
    void getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) override;
    void setReadTimeout(unsigned int ms) override;
    void setWriteTimeout(unsigned int ms) override;
    // The serial, parallel, network and USB ports inherit this setter and the next two; here they
    // are replaced, so the base does not store the value itself.
    void setWaitTimeAfterRead(unsigned int ms) override;
    void setWaitTimeAfterWrite(unsigned int ms) override;
    void setDiscoverDeviceTimeout(unsigned int ms) override;
    void disconnect() override;

private:
    tagPortInfoBlue m_record{};
    int m_handle = -1;
};

// Derives from Connection, not from ConnectionBluetooth, so a change to one class does not reach
// the other.
class VALDRIC_API ConnectionBlueBLE : public Connection {
public:
    explicit ConnectionBlueBLE(tagPortInfoBlue* record);
    void discoverDevice(char* buffer, unsigned int size, unsigned int* length) override;
    void connect(tagPortInfo* record) override;
    void read(unsigned char* buffer, unsigned int size, unsigned int* length) override;
    void write(const char* file_path) override;
    void write(const unsigned char* data, unsigned int size, unsigned int* length) override;
    void getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) override;
    void setReadTimeout(unsigned int ms) override;
    void setWriteTimeout(unsigned int ms) override;
    void setWaitTimeAfterRead(unsigned int ms) override;
    void setWaitTimeAfterWrite(unsigned int ms) override;
    void setDiscoverDeviceTimeout(unsigned int ms) override;
    void disconnect() override;

private:
    tagPortInfoBlue m_record{};
    // Starts at -1, and the class declares no destructor that would release it.
    int m_handle = -1;
};
