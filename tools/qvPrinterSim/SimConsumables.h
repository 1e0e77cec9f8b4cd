#pragma once
#include <cstdint>

#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {

// The RFID consumable answers and the status answer layouts of the printer families that report
// them (K40 family, R7 family, ...). Each family's dialect picks the pieces it speaks.

// Where a status answer (0xDD) carries its values, as reply bytes counted from the frame's first
// 0x55 (data byte i is reply byte 4 + i); -1: not carried.
struct StatusLayout {
    int dataBytes;
    int cap, power, paper, rfid;
    int ready = -1;  // where the profile's reportReady goes (a 0 there: the report is not ready)
};
// K40 family: cover, power, paper, RFID at reply bytes 13-16.
inline constexpr StatusLayout kK40Status = {16, 13, 14, 15, 16};
// Third-generation K6T and V9: 13 data bytes, cover and power at reply bytes 12 and 13.
inline constexpr StatusLayout kK6tGen3Status = {13, 12, 13, -1, -1};
// R7 family: 20 data bytes, cover, paper, RFID at reply bytes 21-23, no power.
inline constexpr StatusLayout kR7Status = {20, 21, -1, 22, 23};
// K52 family: 24 data bytes, the ready byte at reply byte 14 (data 10), cover, power, paper, RFID
// at reply bytes 19-22 (data 15-18).
inline constexpr StatusLayout kK52Status = {24, 19, 20, 21, 22, 14};
SimFirmware::Reply statusAnswer(const SimProfile& p, const StatusLayout& layout);

// Tag records (0x52 k): request k gets the k-th of the profile's tagRecords records (answer 0x62
// today, its code open: 8-byte UUID, restriction count 2, used count 2), then the end answer 0x63.
SimFirmware::Reply tagAnswer(const SimProfile& p, const SimFrame& f);
// The usage counters (0x54): answer 0x64 today (open), restriction and used count, 16 bits each.
SimFirmware::Reply countersAnswer(const SimProfile& p);
// The RFID consumable record (0x1A): answer 0x2A today (open) with UUID 8, barcode length and text, batch
// length and text, restriction 2, used 2, paper type; refused: 0x2A [00]; unknown to the
// printer: the no-support frame (as the profile's rfidRecord says).
SimFirmware::Reply rfidRecordAnswer(const SimProfile& p);

}  // namespace qvsim
