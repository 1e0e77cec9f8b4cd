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
    uint8_t material = 0;          // material setting (0x2D) of the families that take one, stored only
    uint8_t reportReady = 1;       // status answers that say whether their report is ready (K52)
    uint8_t tagRecords = 2;        // RFID tag records the families with tag queries report (0x52)
    uint16_t counterLimit = 500;   // usage counters (0x54) and the RFID record (0x1A)
    uint16_t counterUsed = 12;
    // The 200-row pause answer only when the host asks (0x86), not at once after the row.
    bool pauseOnlyWhenAsked = false;
    // Copy reports of the printers that count their copies themselves (0xE0, the R7T): one every
    // reportPaceMs (scaled) after a page end, and how they arrive.
    enum class Reports {
        Normal,
        Withheld,       // none at all
        ErrorAmong,     // the first, then an error frame (0xDB, status reportError), then none
        TwoInOneWrite,  // two reports a write
        SplitFrames,    // each report in two writes, half a pace apart
        NoiseBetween,   // stray bytes before each report
        EndlessNoise,   // the first report, then stray bytes on every poll and no report
    };
    Reports reports = Reports::Normal;
    uint16_t reportPaceMs = 100;
    uint8_t reportError = 2;
    // The copy reports of the families whose printer prints a page's copies itself: one every
    // copyIntervalMs (through the clock's scale) after the page end, in the named form
    // (SimCopyReports: single, pair, split, noise, repeat, reset, error, none).
    uint32_t copyIntervalMs = 100;
    // The second-generation K52 goes on counting copies after a cancel (0xDA).
    bool cancelIgnored = false;
    std::string reportForm = "single";
    // Firmware update: judge every received image as bad; ask for block 0 again and again.
    bool rejectUpdate = false;
    bool repeatBlockRequests = false;
    // Before firmware 2: CRC-checked blocks right after the announcement's answer (no 0x90 and no
    // file CRC) in place of XOR-checked ones (the generation-2 K6T's old update path).
    bool crcBlocksBeforeFirmware2 = false;
    // Firmware update: the block numbers asked for, in this order, before the request past the
    // end (empty: 0, 1, 2 ...); no go-ahead (0x90) after the announcement.
    std::vector<int> blockRequests;
    bool noGoAhead = false;
    // The printer's first update message (go-ahead or first block request) comes goAheadMs
    // (scaled) after the announcement's answer; 0: in the same write, right behind the answer.
    uint32_t goAheadMs = 200;

    // The RFID consumable record (0x1A): given, refused (0x2A with one data byte 0), or unknown
    // to the printer (the no-support frame).
    enum class RfidRecord { Present, Refused, Unsupported };
    RfidRecord rfidRecord = RfidRecord::Present;
    // Photocell reading (0x50), text.
    std::string photocell = "PC 512";

    // Third generation: the hardware information (0xA5): the longest page printed in one pass
    // with its copy count, and the ready level the host waits for; the ready level the page
    // status reports; how long a copy takes to print (through the clock seam).
    uint16_t pageRowLimit = 1000;
    uint16_t readyThreshold = 0x0040;
    uint16_t readyLevel = 0x0100;
    uint32_t copyMs = 120;
    // Third-generation page-status faults (pagestatus, statuslength, notready, counter-jump),
    // each used up as the printer answers or counts.
    struct PageStatusFaults {
        uint8_t status = 0;
        int statusTimes = 0;
        int length = 8;
        int lengthTimes = 0;
        int notReadyPolls = 0;
        int counterJump = 0;  // the next copy counted raises the counter by this much
    } pageStatusFaults;
    // The page counter no longer rises (fault counter-stuck).
    bool counterStuck = false;
    // Second generation: the printer prints at most this many copies of a page and then stops
    // without a word (0: every copy asked for).
    int stallAfterCopies = 0;
    // Second generation: a page counter that does not start again at a print start; it stands at
    // this value (from earlier prints) until copies raise it. Empty: back to 0 at every print start.
    std::optional<uint16_t> keptCounter;
    // Second-generation K40: the head mode of the connection information (0xDE data byte 7).
    uint8_t headMode = 0;

    // The codes of the answers whose code the protocol leaves open (settings, control
    // commands, consumable queries): as each family gives them today, or all the command's own
    // code, the command + 1, the command + 0x10, or one of those per command drawn from
    // answerSeed (SimAnswerCodes.h). Named answer codes stay as the protocol names them.
    enum class AnswerCodes { Today, Echo, Next, Tenth, Mixed };
    AnswerCodes answerCodes = AnswerCodes::Today;
    uint32_t answerSeed = 1;
    // The one data byte of the no-support frame (0x00), which the protocol leaves open: the
    // command's own code (as the printers have always sent it), 0, or one of the two per command
    // drawn from answerSeed (SimAnswerCodes.h).
    enum class NoSupportData { Command, Zero, Mixed };
    NoSupportData noSupportData = NoSupportData::Command;

    static std::optional<SimProfile> find(const std::string& model);
    static std::vector<std::string> models();
};

}  // namespace qvsim
