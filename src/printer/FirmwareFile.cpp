/*
 * Reads a firmware file from disk and computes its checksum with zlib, which can then be compared
 * with a checksum given as text.
 */
#include "src/printer/FirmwareFile.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

int64_t FirmwareFile::size(const std::string& fileName) {
    // Opened at the end, so the read position is already the size.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    return static_cast<int64_t>(in.tellg());
}

bool FirmwareFile::read(const std::string& fileName, std::vector<uint8_t>& data) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

uint32_t FirmwareFile::crc32(const uint8_t* data, size_t size) {
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt: feed large buffers in pieces.
    while (size > 0) {
        // At most 1 GiB a piece; the running crc is passed back in, so the pieces give the same
        // value as one pass.
        const uInt n = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = ::crc32(crc, data, n);
        data += n;
        size -= n;
    }
    return static_cast<uint32_t>(crc);
}

bool FirmwareFile::crcMatches(const uint8_t* data, size_t size, const std::string& text) {
    const uint32_t crc = crc32(data, size);
    // Eight digits and the closing NUL. Leading zeros count and mixed case does not match: 0x1A2B
    // is "00001a2b" or "00001A2B".
    char lower[9], upper[9];
    std::snprintf(lower, sizeof lower, "%08x", crc);
    std::snprintf(upper, sizeof upper, "%08X", crc);
    return text == lower || text == upper;
}
