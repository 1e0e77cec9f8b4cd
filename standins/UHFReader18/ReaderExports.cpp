// The seven exports of the reader library, served by the one simulated reader.
#include "SimulatedReader.h"
#include "UHFReader18.h"

using uhfsim::SimulatedReader;

extern "C" {

// extern "C" keeps the exported names unmangled, so a caller can bind them by plain name. The
// arguments go on in the same order.
int GetReaderInformation(unsigned char* address, unsigned char* version, unsigned char* readerType,
                         unsigned char* protocols, unsigned char* highestFrequency, unsigned char* lowestFrequency,
                         unsigned char* power, unsigned char* scanTime, long portHandle) {
    return SimulatedReader::instance().getReaderInformation(address, version, readerType, protocols, highestFrequency,
                                                            lowestFrequency, power, scanTime, portHandle);
}

// On success both outputs are written: the reader's own address, and the handle that the calls
// taking a portHandle must bring.
int OpenComPort(int port, unsigned char* address, unsigned char baudIndex, long* portHandle) {
    return SimulatedReader::instance().openComPort(port, address, baudIndex, portHandle);
}

// The power set here is what GetReaderInformation reports afterwards, until the script is read
// anew.
int SetPowerDbm(unsigned char* address, int powerDbm, long portHandle) {
    return SimulatedReader::instance().setPowerDbm(address, powerDbm, portHandle);
}

// The three unnamed bytes after the password are ignored. data and epcLength change places on the
// way to readCard, so the two argument lists must not be matched by position.
int ReadCard_G2(unsigned char* address, const unsigned char* epc, unsigned char bank, unsigned char wordPointer,
                unsigned char wordCount, const unsigned char* password, unsigned char, unsigned char, unsigned char,
                unsigned char* data, unsigned char epcLength, int* errorCode, long portHandle) {
    return SimulatedReader::instance().readCard(address, epc, bank, wordPointer, wordCount, password, epcLength, data,
                                                errorCode, portHandle);
}

// writeLength is only logged; the number of bytes to write is read from *dataLength, which is left
// unchanged.
int WriteCard_G2(unsigned char* address, const unsigned char* epc, unsigned char bank, unsigned char wordPointer,
                 unsigned char writeLength, const unsigned char* data, const unsigned char* password, unsigned char,
                 unsigned char, unsigned char, int* dataLength, unsigned char epcLength, int* errorCode,
                 long portHandle) {
    return SimulatedReader::instance().writeCard(address, epc, bank, wordPointer, writeLength, data, password,
                                                 dataLength, epcLength, errorCode, portHandle);
}

// The three unnamed bytes after the address have no effect on the listing.
int Inventory_G2(unsigned char* address, unsigned char, unsigned char, unsigned char, unsigned char* list,
                 long* totalLength, long* tagCount, long portHandle) {
    return SimulatedReader::instance().inventory(address, list, totalLength, tagCount, portHandle);
}

// Takes no handle, as the one reader holds at most one open port.
int CloseComPort(void) { return SimulatedReader::instance().closeComPort(); }

}  // extern "C"
