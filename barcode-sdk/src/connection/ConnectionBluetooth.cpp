/*
 * Implements the two Bluetooth connection classes without any transfer: connecting, reading,
 * writing and discovery return at once. Buffers and length arguments are left untouched, so a
 * caller has to give length a value before the call. The setters store nothing, which leaves the
 * time-outs and waits of the base class as they were.
 */
#include "valdric/ConnectionBluetooth.h"

#include <cstdio>

ConnectionBluetooth::ConnectionBluetooth(tagPortInfoBlue*) {}
void ConnectionBluetooth::discoverDevice(char*, unsigned int, unsigned int*) {}
void ConnectionBluetooth::connect(tagPortInfo*) {}
void ConnectionBluetooth::read(unsigned char*, unsigned int, unsigned int*) {}
void ConnectionBluetooth::write(const char*) {}
void ConnectionBluetooth::write(const unsigned char*, unsigned int, unsigned int*) {}
// Prints to standard output instead of filling the buffer; the flush makes the line appear at once
// even when the output is buffered.
void ConnectionBluetooth::getConnectionInfo(char*, unsigned int, unsigned int*) {
    std::printf("Bluetoth MFI.\n");
    std::fflush(stdout);
}
void ConnectionBluetooth::setReadTimeout(unsigned int) {}
void ConnectionBluetooth::setWriteTimeout(unsigned int) {}
void ConnectionBluetooth::setWaitTimeAfterRead(unsigned int) {}
void ConnectionBluetooth::setWaitTimeAfterWrite(unsigned int) {}
void ConnectionBluetooth::setDiscoverDeviceTimeout(unsigned int) {}
void ConnectionBluetooth::disconnect() {}

// Takes its own copy of the record, so the caller's may go away afterwards; null leaves m_record
// as it was initialised.
ConnectionBlueBLE::ConnectionBlueBLE(tagPortInfoBlue* record) {
    if (record) m_record = *record;
}
void ConnectionBlueBLE::discoverDevice(char*, unsigned int, unsigned int*) {}
void ConnectionBlueBLE::connect(tagPortInfo*) {}
void ConnectionBlueBLE::read(unsigned char*, unsigned int, unsigned int*) {}
void ConnectionBlueBLE::write(const char*) {}
void ConnectionBlueBLE::write(const unsigned char*, unsigned int, unsigned int*) {}
void ConnectionBlueBLE::getConnectionInfo(char*, unsigned int, unsigned int*) {}
void ConnectionBlueBLE::setReadTimeout(unsigned int) {}
void ConnectionBlueBLE::setWriteTimeout(unsigned int) {}
void ConnectionBlueBLE::setWaitTimeAfterRead(unsigned int) {}
void ConnectionBlueBLE::setWaitTimeAfterWrite(unsigned int) {}
void ConnectionBlueBLE::setDiscoverDeviceTimeout(unsigned int) {}
void ConnectionBlueBLE::disconnect() {}
