#pragma once
// The function interface of the RFID box library Tagwell: a UHF RFID reader box on a USB serial
// adapter, driven through the reader maker's library UHFReader18.dll, which initTagwellService
// loads. Every export runs on its caller's thread; calls into the reader are serialised by the
// library. Failures return false and write an "[INFO]:" log line; nothing throws.
// Texts the library returns are freed by the caller with freeData.
#include "unit/buffers/BufferExports.h"
#include "unit/log/LogExports.h"

#define QV_TAGWELL_EXPORT __attribute__((visibility("default")))

// The hardware id part that marks the box's serial adapter.
inline constexpr const char* kTagwellBoxFilter = "USB\\VID_10C4&PID_EA60";
// The caller's buffer of Tagwell_Inventory_G2 must hold this many bytes.
inline constexpr long kTagwellInventoryBytes = 4999;
// Longest hex text Tagwell_WriteCard_G2 converts (two characters a byte of its 5000-byte buffer).
inline constexpr int kTagwellMaxWriteHexChars = 10000;
// Tagwell_ReadCard_G2 writes this many characters, without a terminating zero.
inline constexpr int kTagwellReadChars = 16;

extern "C" {

// Loads UHFReader18.dll and binds its seven functions in order; at the first missing name prints
// "get <name> API error!" (nothing for OpenComPort) and returns false. Calling it again loads and
// binds again. Until it has succeeded the reader exports below return false.
QV_TAGWELL_EXPORT bool initTagwellService(void);

// The box ports as the text {"0":"COM3","1":"COM7",} ("{}" with none): ports of the system's
// listing whose hardware id holds kTagwellBoxFilter, in listing order. Prints every port's
// hardware id on standard output. Needs no reader library.
QV_TAGWELL_EXPORT char* Tagwell_getAllTagwell(void);

// Opens the box on COM<port>; the reader's address and the port handle are kept for later calls.
QV_TAGWELL_EXPORT bool Tagwell_OpenComPort(int port);
// Closes the box's port.
QV_TAGWELL_EXPORT bool Tagwell_CloseComPort(void);
// Sets the transmit power in dBm.
QV_TAGWELL_EXPORT bool Tagwell_SetPowerDbm(int dbm);
// Reads the transmit power into *power.
QV_TAGWELL_EXPORT bool Tagwell_GetPowerDbm(unsigned char* power);
// Takes an inventory: *cardNum tags; out gets the reader's list without its first length byte
// (each further tag: a length byte, then its EPC) and *totalLen its length, 0 to 4999 bytes.
// out must hold kTagwellInventoryBytes.
QV_TAGWELL_EXPORT bool Tagwell_Inventory_G2(long* cardNum, unsigned char* out, long* totalLen);
// Reads 8 words from word 2 of the EPC bank of the tag with the given EPC (0 to 127 bytes) and
// writes the first 8 bytes as 16 upper-case hex characters into out, unterminated; *outLen = 16.
QV_TAGWELL_EXPORT bool Tagwell_ReadCard_G2(unsigned char* epc, int epcLen, char* out, int* outLen);
// Writes the bytes of the first *len hex characters of hexData (0 to 10000 characters, all hex
// digits) into the EPC bank from word 2 of the tag with the given EPC (0 to 255 bytes); *len is
// then the byte count. A refused text leaves *len alone and reaches no reader.
QV_TAGWELL_EXPORT bool Tagwell_WriteCard_G2(unsigned char* epc, int epcLen, const char* hexData, int* len);

// Nothing further here: the library has no printer whose frames it could log.
QV_TAGWELL_EXPORT void setPrintLog(void);

}  // extern "C"
