#pragma once
#include <optional>
#include <string>
#include <vector>

#include "tools/qvPrinterSim/SimFrame.h"

namespace qvsim {

// What a simulated printer says about itself: its identity for the connect answer and the
// basic-information queries, its settings, and the values of its status answer.
struct SimProfile {
    std::string model;             // "K40"
    uint8_t protocol = 1;          // connect answer: the protocol generation
    uint8_t deviceType = 0;        // basic info type 8, first byte
    std::optional<uint8_t> subType;  // basic info type 8, second byte when present
    uint8_t firmware[2] = {4, 1};  // basic info type 9: 4.01
    uint8_t hardware[2] = {1, 5};  // basic info type 12: 1.05
    Bytes serial = {0x12, 0x34, 0x56, 0x78, 0x9A};  // type 11: four bytes before firmware 5.0, five from it
    Bytes mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    uint8_t density = 3;           // type 1
    uint8_t speed = 2;             // type 2
    uint8_t labelType = 1;         // type 3
    uint8_t language = 2;          // type 6
    uint8_t autoOff = 4;           // type 7
    uint8_t power = 80;            // type 10, and the status answer
    uint8_t printMode = 1;         // type 14
    uint8_t capStatus = 0;         // status answer
    uint8_t paperStatus = 0;       // status answer of the families that report paper
    uint8_t rfidStatus = 0;        // status answer of the families that report the RFID reader
    bool rfid = false;             // RFID probe answer
    uint8_t paper = 1;             // paper setting (0x8E), stored only
    uint8_t tagRecords = 2;        // RFID tag records the families with tag queries report (0x52)
    uint16_t counterLimit = 500;   // usage counters (0x54) and the RFID record (0x1A)
    uint16_t counterUsed = 12;
    // The 200-row pause answer only when the host asks (0x86), not at once after the row.
    bool pauseOnlyWhenAsked = false;
    // Firmware update: judge every received image as bad; ask for block 0 again and again.
    bool rejectUpdate = false;
    bool repeatBlockRequests = false;
    // Before firmware 2: CRC-checked blocks right after the announcement's answer (no 0x90 and no
    // file CRC) in place of XOR-checked ones (the generation-2 K6T's old update path).
    bool crcBlocksBeforeFirmware2 = false;
    // Second generation: the page counter no longer rises (fault counter-stuck).
    bool counterStuck = false;
    // Second-generation K40: the head mode of the connection information (0xDE data byte 7).
    uint8_t headMode = 0;

    static std::optional<SimProfile> find(const std::string& model);
    static std::vector<std::string> models();
};

}  // namespace qvsim
