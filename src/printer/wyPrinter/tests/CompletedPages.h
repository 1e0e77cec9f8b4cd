#pragma once
#include <string>
#include <utility>
#include <vector>

#include "src/printer/cPrinter.h"

// The page numbers and running copy counts a printer has reported, taken out of its lists.
inline std::pair<std::vector<int>, std::vector<int>> completedPages(cPrinter& printer) {
    std::vector<int> pages, copies;
    std::vector<double> lengths;
    std::vector<std::string> epc;
    printer.takeCompletedPages(pages, copies, lengths, epc);
    return {pages, copies};
}
