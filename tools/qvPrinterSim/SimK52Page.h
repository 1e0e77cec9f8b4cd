#pragma once
#include "tools/qvPrinterSim/SimFirmware.h"

namespace qvsim {

// What the K52 family's printers do with a page alike on both protocol generations: a bitmap row
// carries the row's whole count of set dots, and a page is kept once, with its copy count and
// the EPC it came with (hex text).
namespace k52page {

// A bitmap row (0x85) whose dot count is not its number of set dots is listed as a problem.
void checkDotCount(SimFirmware& fw, const SimFrame& f);
// At the page end: closes the page and keeps it; false (a problem listed) when none was open.
bool keep(SimFirmware& fw, int copies, const Bytes& epc);

}  // namespace k52page
}  // namespace qvsim
