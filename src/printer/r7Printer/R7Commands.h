#pragma once
#include <cstdint>
#include <vector>

#include "src/printer/cPrinter.h"
#include "src/printer/qvPrinter/Gen1Params.h"

// The commands the R7 family (R7 and R7T) adds to the first-generation set. Each is one frame
// retried up to five times; `sink` says where the family writes its failure lines.
namespace r7 {

// 0x1E: the blank rows cut from the top of the page, 16-bit. A pending last error ends it
// before each try. True when the printer accepts; a refusal (status 0) is final.
bool sendBlankTopCount(cPrinter& printer, int count, gen1::Sink sink);
// 0x05: the job's totals, one 16-bit field each (each value's low 16 bits). True when accepted.
bool sendTotals(cPrinter& printer, const std::vector<int>& totals, gen1::Sink sink);

// What every R7 class of both generations answers alike: print mode 2 (written to *mode,
// nothing sent), and the records of the firmware-update cancel.
inline bool reportPrintMode(int* mode) {
    if (mode) *mode = 2;
    return true;
}
inline constexpr const char* kNoUpdateText = "no updateFirmware error!";
inline constexpr const char* kUpdateNotStoppedText = "updateFirmware error!";

}  // namespace r7
