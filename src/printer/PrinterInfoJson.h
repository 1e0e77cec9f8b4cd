#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "unit/json/StyledJson.h"  // the form of the status and scope documents

namespace Json {
class Value;
}

// The JSON documents built from the printers' packed RFID and consumable replies (compact, keys
// in order, one line feed at the end). Replies are read with bounds: a reply that ends early
// gives 0 for the counts and empty texts for the fields it does not reach.

// 12-byte records {UUID 8, restriction count 2, used count 2}: "IdNumber" and "parameter".
std::string makeTagIdJson(const std::vector<uint8_t>& reply);
// {restriction count 2, used count 2}: "parameter" {"qestrictionNumber", "usedNumber"}.
std::string makePrinterTimesJson(const std::vector<uint8_t>& reply);
// {4 unused, UUID 8, L1, barcode, L2, batch number, restriction 2, used 2, paper type}; the
// counts are multiplied by multiplier.
std::string makeRfidParaJson(const std::vector<uint8_t>& reply, int multiplier);
