/*
 * Compares the dot count a bitmap row announces with the bits really set in it, and turns the open
 * page into a kept one with its copy count and EPC. It holds no state of its own; pages and
 * problems go to the SimFirmware passed in.
 */
#include "tools/qvPrinterSim/SimK52Page.h"

#include <bit>
#include <string>

namespace qvsim::k52page {
namespace {

std::string hexText(const Bytes& b) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        s += kDigits[v >> 4];
        s += kDigits[v & 15];
    }
    return s;
}

}  // namespace

void checkDotCount(SimFirmware& fw, const SimFrame& f) {
    if (f.data.size() < 6) return;
    const int row = f.data[0] << 8 | f.data[1];
    // Three bytes, high byte first: 00 01 2C is 300. Byte 5, the row count, belongs neither to
    // this number nor to the dots, which start at byte 6.
    const uint32_t dots = uint32_t(f.data[2]) << 16 | f.data[3] << 8 | f.data[4];
    uint32_t set = 0;
    for (size_t i = 6; i < f.data.size(); ++i) set += std::popcount(f.data[i]);
    if (dots != set)
        fw.problem("bitmap row at row " + std::to_string(row) + ": dot count " + std::to_string(dots) + ", row has " +
                   std::to_string(set));
}

bool keep(SimFirmware& fw, int copies, const Bytes& epc) {
    auto page = fw.closePage();
    if (!page) {
        fw.strayPageEnd();
        return false;
    }
    page->copies = copies;
    page->epc = hexText(epc);
    fw.addPage(std::move(*page));
    return true;
}

}  // namespace qvsim::k52page
