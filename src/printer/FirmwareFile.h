#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A firmware update file: its bytes, their CRC-32 and the block numbering they travel in.
class FirmwareFile {
public:
    static constexpr int kBlockSize = 255;
    // Blocks are numbered in two bytes, and the printer asks for the block after the last one
    // to end the transfer: so at most 65535 blocks of data.
    static constexpr int64_t kMaxSize = int64_t{65535} * kBlockSize;

    // Size of the file in bytes; -1 when it cannot be opened.
    static int64_t size(const std::string& fileName);
    // Reads the whole file; false when it cannot be opened or read.
    static bool read(const std::string& fileName, std::vector<uint8_t>& data);
    // zlib CRC-32 (initial value 0) of the bytes.
    static uint32_t crc32(const uint8_t* data, size_t size);
    // Whether text is the CRC as 8 hex digits, in lower or in upper case.
    static bool crcMatches(const uint8_t* data, size_t size, const std::string& text);
    // Number of data blocks a file of size bytes needs.
    static int64_t blockCount(int64_t size) { return (size + kBlockSize - 1) / kBlockSize; }
};
