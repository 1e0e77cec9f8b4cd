// Which printer family protocol a simulated printer speaks. A new family adds its class in its
// own file and one row here; rows of one model must exclude each other.
#include "tools/qvPrinterSim/SimDialect.h"
#include "tools/qvPrinterSim/SimGen2Dialect.h"
#include "tools/qvPrinterSim/SimK40Dialect.h"
#include "tools/qvPrinterSim/SimGen3Dialect.h"
#include "tools/qvPrinterSim/SimR7Dialect.h"
#include "tools/qvPrinterSim/SimR7TDialect.h"
#include "tools/qvPrinterSim/SimR7V2Dialect.h"
#include "tools/qvPrinterSim/SimK52Dialect.h"
#include "tools/qvPrinterSim/SimK52V2Dialect.h"

namespace qvsim {

const std::vector<SimDialectRow>& simDialects() {
    static const std::vector<SimDialectRow> rows = {
        {"gen2",
         [](const SimProfile& p) {
             return p.protocol == 2 && (p.model == "K6T" || p.model == "V9" || p.model == "K40");
         },
         [] { return std::make_unique<SimGen2Dialect>(); }},
        // The K40 family on the first-generation protocol (K40 of sub-type 1, and the K40M5Q).
        {"k40", [](const SimProfile& p) { return p.deviceType == 3 && p.protocol == 1; },
         [] { return std::make_unique<SimK40Dialect>(); }},
        {"gen3",
         [](const SimProfile& p) {
             return p.protocol >= 3 && (p.model == "K6T" || p.model == "V9" || p.model == "K40" || p.model == "K805");
         },
         [] { return std::make_unique<SimGen3Dialect>(); }},
        // The R7 and R7T on any protocol generation but the first.
        {"r7v2", [](const SimProfile& p) { return p.deviceType == 4 && p.protocol != 1; },
         [] { return std::make_unique<SimR7V2Dialect>(); }},
        // The R7T on the first-generation protocol: sub-type 1 (type code 0x0401), or an R7 from
        // firmware 3.0 on. It builds on the R7's dialect.
        {"r7t",
         [](const SimProfile& p) {
             return p.deviceType == 4 && p.protocol == 1 && (p.subType == 1 || p.firmware[0] >= 3);
         },
         [] { return std::make_unique<SimR7TDialect>(); }},
        // The R7 family on the first-generation protocol, before firmware 3.0.
        {"r7", [](const SimProfile& p) { return p.deviceType == 4 && p.protocol == 1; },
         [] { return std::make_unique<SimR7Dialect>(); }},
        // The K52 family (K52, K52U, W615, W615U) on the first-generation protocol.
        {"k52", [](const SimProfile& p) { return p.deviceType == 8 && p.protocol == 1; },
         [] { return std::make_unique<SimK52Dialect>(); }},
        // The K52 family on the second generation.
        {"k52-gen2", [](const SimProfile& p) { return p.deviceType == 8 && p.protocol == 2; },
         [] { return std::make_unique<SimK52V2Dialect>(); }},
    };
    return rows;
}

std::unique_ptr<SimDialect> makeDialect(const SimProfile& profile) {
    for (const auto& row : simDialects())
        if (row.speaks(profile)) return row.make();
    return nullptr;
}

std::string dialectName(const SimProfile& profile) {
    for (const auto& row : simDialects())
        if (row.speaks(profile)) return row.name;
    return "gen1";
}

}  // namespace qvsim
