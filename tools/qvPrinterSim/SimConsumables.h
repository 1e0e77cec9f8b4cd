#pragma once
#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {

// What a printer says about its label roll and usage, for the families that report it: the tag
// records (0x52 d: record d as 0x62, past the last the end 0x63), the usage counters (0x54:
// restriction and used counts, 16 bits each, as 0x64), the roll's RFID record (0x1A: UUID 8,
// barcode length and text, batch length and text, restriction 2, used 2, paper type, as 0x2A;
// refused: 0x2A with one data byte 0; unsupported: the no-support frame).
class SimConsumables {
public:
    static SimFirmware::Reply tagRecord(const SimProfile& p, const SimFrame& f);
    static SimFirmware::Reply counters(const SimProfile& p, const SimFrame& f);
    static SimFirmware::Reply rfidRecord(const SimProfile& p, const SimFrame& f);
};

}  // namespace qvsim
