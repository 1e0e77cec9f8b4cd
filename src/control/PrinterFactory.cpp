#include "src/control/PrinterFactory.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

const FactoryRow* PrinterFactory::find(const ProbeFacts& facts, const std::vector<FactoryRow>& table) {
    for (const FactoryRow& row : table) {
        if (std::find(row.types.begin(), row.types.end(), facts.typeText) == row.types.end()) continue;
        if (row.when && !row.when(facts)) continue;
        return &row;
    }
    return nullptr;
}

std::string PrinterFactory::prefixFor(const FactoryRow& row, const std::string& typeText) {
    return row.prefix ? row.prefix : typeText;
}

double PrinterFactory::leadingNumber(const std::string& text) {
    // Only a number at the very start counts: strtod would also skip blanks and read signs.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return 0.0;
    return std::strtod(text.c_str(), nullptr);
}
