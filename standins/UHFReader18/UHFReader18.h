#pragma once
// The function interface of the UHF RFID reader's own library UHFReader18.dll, as the RFID box
// library binds it by name. The reader maker's library is not part of this system; this header
// belongs to the stand-in built beside it and is the one declaration both sides compile against.
// `long` is the platform's long on both sides (64 bits on Linux).
//
// Every function returns a status: 0 success, any other value a failure (the table in README.md),
// except Inventory_G2, whose statuses 1 to 4 mean success. Calls run on the caller's thread; the
// library serialises them itself.

#define UHF_READER_EXPORT __attribute__((visibility("default")))

// Sizes the caller's buffers must have (the functions take no length for them).
inline constexpr int kUhfInfoBytes = 256;          // each GetReaderInformation text buffer
inline constexpr int kUhfDataBytes = 5000;         // ReadCard_G2 / WriteCard_G2 data, Inventory_G2 list
inline constexpr unsigned char kUhfBroadcastAddress = 0xFF;
inline constexpr unsigned char kUhfEpcBank = 1;

extern "C" {

// Reads the reader's identity into five info buffers, its transmit power into *power and its scan
// time into the sixth buffer (the one after power).
UHF_READER_EXPORT int GetReaderInformation(unsigned char* address, unsigned char* version, unsigned char* readerType,
                                           unsigned char* protocols, unsigned char* highestFrequency,
                                           unsigned char* lowestFrequency, unsigned char* power,
                                           unsigned char* scanTime, long portHandle);

// Opens the box on COM<port> at the baud rate of the index (0..6), writes the reader's address
// into *address and the handle of the open port into *portHandle. An open port is closed first.
UHF_READER_EXPORT int OpenComPort(int port, unsigned char* address, unsigned char baudIndex, long* portHandle);

// Sets the transmit power in dBm.
UHF_READER_EXPORT int SetPowerDbm(unsigned char* address, int powerDbm, long portHandle);

// Reads wordCount words of a memory bank from wordPointer of the tag whose EPC (epcLength bytes)
// is given, into data (2 bytes a word); *errorCode gets the tag's own error code on a tag failure.
UHF_READER_EXPORT int ReadCard_G2(unsigned char* address, const unsigned char* epc, unsigned char bank,
                                  unsigned char wordPointer, unsigned char wordCount, const unsigned char* password,
                                  unsigned char maskAddress, unsigned char maskLength, unsigned char maskFlag,
                                  unsigned char* data, unsigned char epcLength, int* errorCode, long portHandle);

// Writes *dataLength bytes (whole words) of data into a memory bank from wordPointer of the tag
// whose EPC is given. writeLength is the caller's fixed word-count argument, recorded only.
UHF_READER_EXPORT int WriteCard_G2(unsigned char* address, const unsigned char* epc, unsigned char bank,
                                   unsigned char wordPointer, unsigned char writeLength, const unsigned char* data,
                                   const unsigned char* password, unsigned char maskAddress, unsigned char maskLength,
                                   unsigned char maskFlag, int* dataLength, unsigned char epcLength, int* errorCode,
                                   long portHandle);

// Lists the tags in the field into list (per tag a length byte, then its EPC), the bytes used
// into *totalLength and the number of tags into *tagCount.
UHF_READER_EXPORT int Inventory_G2(unsigned char* address, unsigned char tidAddress, unsigned char tidLength,
                                   unsigned char tidFlag, unsigned char* list, long* totalLength, long* tagCount,
                                   long portHandle);

// Closes the open port.
UHF_READER_EXPORT int CloseComPort(void);

}  // extern "C"
