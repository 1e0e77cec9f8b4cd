#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Conversions between bytes and hexadecimal text used by the frame layer, the command methods
// and the server's hex request fields.

// Every byte as two upper-case digits, each pair followed by separator ("" gives "007FFF").
std::string toHexString(const std::string& bytes, const std::string& separator = "");
std::string toHexString(const uint8_t* bytes, size_t size, const std::string& separator = "");

// The first len characters of hex (len even, upper or lower case) into len / 2 bytes at out.
void hexToBytes(const char* hex, uint8_t* out, int len);

// Digit pairs to bytes, a "0" put in front of an odd count; each pair converted like strtoll
// in base 16 (leading blanks skipped, stops at a non-digit, no digit gives 0). out must hold
// (length + 1) / 2 bytes.
void hexStringToBytes(const std::string& hex, uint8_t* out);
// The same into a vector sized from the text.
std::vector<uint8_t> hexStringToBytes(const std::string& hex);

// True when every character is a hexadecimal digit (also for an empty text).
bool isHexString(const char* text);

// A firmware version text ("4.01") as the two-byte version field of the firmware-start
// commands: the first '.' removed, the digits left-padded with '0' to four and read as two
// bytes (4.01 gives 04 01, 1.2 gives 00 12). A text without '.', with more than four digits or
// with other characters records {false, 2, "Error hardware version format!"} and gives false.
bool firmwareVersionField(const std::string& version, uint8_t out[2]);
