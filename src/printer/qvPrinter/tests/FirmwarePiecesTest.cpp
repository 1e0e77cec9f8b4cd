#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "src/printer/FirmwareFile.h"
#include "src/printer/FirmwareFrame.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct FrameCase {
    const char* what;
    Bytes command;
    Bytes data;
    FirmwareFrame::Check check;
    Bytes expected;  // worked out by hand; CRC values from zlib.crc32 in Python
};

}  // namespace

// The block frames as they go on the wire.
TEST(FirmwareFrame, BuildsTheBlockFramesByteForByte) {
    const FrameCase cases[] = {
        // XOR of 9B 00 01 02 11 22 = 9B ^ 01 ^ 02 ^ 11 ^ 22 = AB
        {"xor block 1", {0x9B, 0x00, 0x01}, {0x11, 0x22}, FirmwareFrame::Check::Xor,
         {0x55, 0x55, 0x9B, 0x00, 0x01, 0x02, 0x11, 0x22, 0xAB, 0xAA, 0xAA}},
        // XOR of 9C 00 00 01 01 = 9C
        {"xor end", {0x9C, 0x00, 0x00}, {0x01}, FirmwareFrame::Check::Xor,
         {0x55, 0x55, 0x9C, 0x00, 0x00, 0x01, 0x01, 0x9C, 0xAA, 0xAA}},
        // zlib.crc32(bytes([0x92,0,0,1,1])) = 0x03F882BA
        {"crc finish", {0x92, 0x00, 0x00}, {0x01}, FirmwareFrame::Check::Crc,
         {0x55, 0x55, 0x92, 0x00, 0x00, 0x01, 0x01, 0x03, 0xF8, 0x82, 0xBA, 0xAA, 0xAA}},
        // an empty data block: length 0, the check covers the head only
        // zlib.crc32(bytes([0x9B,0x12,0x34,0])) = 0xEF8D3D50
        {"crc empty", {0x9B, 0x12, 0x34}, {}, FirmwareFrame::Check::Crc,
         {0x55, 0x55, 0x9B, 0x12, 0x34, 0x00, 0xEF, 0x8D, 0x3D, 0x50, 0xAA, 0xAA}},
    };
    for (const auto& c : cases) {
        const uint8_t dummy = 0;
        const uint8_t* data = c.data.empty() ? &dummy : c.data.data();
        EXPECT_EQ(FirmwareFrame::build(c.command.data(), data, static_cast<int>(c.data.size()), c.check), c.expected)
            << c.what;
    }
}

TEST(FirmwareFrame, RefusesBadArguments) {
    const uint8_t cmd[3] = {0x9B, 0, 0};
    std::vector<uint8_t> big(256, 1);
    EXPECT_TRUE(FirmwareFrame::build(cmd, big.data(), 256, FirmwareFrame::Check::Crc).empty());
    EXPECT_EQ(FirmwareFrame::build(cmd, big.data(), 255, FirmwareFrame::Check::Crc).size(), 255u + 12u);
    EXPECT_TRUE(FirmwareFrame::build(nullptr, big.data(), 1, FirmwareFrame::Check::Xor).empty());
    EXPECT_TRUE(FirmwareFrame::build(cmd, nullptr, 1, FirmwareFrame::Check::Xor).empty());
}

TEST(FirmwareFile, CrcTextMatchesInEitherCaseOnly) {
    // zlib.crc32(b"123456789") = 0xCBF43926, the standard check value.
    const std::string s = "123456789";
    const auto* d = reinterpret_cast<const uint8_t*>(s.data());
    EXPECT_EQ(FirmwareFile::crc32(d, s.size()), 0xCBF43926u);
    EXPECT_TRUE(FirmwareFile::crcMatches(d, s.size(), "cbf43926"));
    EXPECT_TRUE(FirmwareFile::crcMatches(d, s.size(), "CBF43926"));
    EXPECT_FALSE(FirmwareFile::crcMatches(d, s.size(), "0xCBF43926"));
    EXPECT_FALSE(FirmwareFile::crcMatches(d, s.size(), "CbF43926"));
    EXPECT_FALSE(FirmwareFile::crcMatches(d, s.size(), ""));
}

TEST(FirmwareFile, LargestFileStillNumbersItsEndRequest) {
    // The request after the last block must fit two bytes too.
    EXPECT_EQ(FirmwareFile::blockCount(FirmwareFile::kMaxSize), 65535);
    EXPECT_EQ(FirmwareFile::blockCount(600), 3);
    EXPECT_EQ(FirmwareFile::blockCount(510), 2);
}

TEST(FirmwareVersionBytes, PacksTheDigitsAsHex) {
    struct {
        const char* text;
        bool ok;
        uint8_t hi, lo;
    } const cases[] = {
        {"4.01", true, 0x04, 0x01}, {"3.15", true, 0x03, 0x15}, {"1.2", true, 0x00, 0x12},
        {"12.34", true, 0x12, 0x34},
        {"401", false, 0, 0},     // no point
        {"123.45", false, 0, 0},  // five digits do not fit two bytes
        {"4.x1", false, 0, 0},    // not a hex digit
        {".", false, 0, 0},
    };
    for (const auto& c : cases) {
        uint8_t b[2] = {0xEE, 0xEE};
        EXPECT_EQ(CqvPrinter::firmwareVersionBytes(c.text, b), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(b[0], c.hi) << c.text;
            EXPECT_EQ(b[1], c.lo) << c.text;
        }
    }
}
