// The factory's rows: type text and condition -> printer class. Each printer class adds its rows
// here; conditions are written so that the rows of one type text exclude each other.
#include <memory>

#include "src/control/PrinterFactory.h"
#include "src/printer/cPrinter.h"
#include "src/printer/cPrinterV3.h"
#include "src/printer/qvPrinter/CqvPrinter.h"

namespace {

template <class T>
std::unique_ptr<cPrinter> make() {
    return std::make_unique<T>();
}

bool version(const ProbeFacts& f, int v) { return f.version == v; }
// The third generation: any protocol generation the first two do not claim.
bool thirdGeneration(const ProbeFacts& f) { return f.version != 1 && f.version != 2; }

constexpr int kK805Code = 0x0B00;
constexpr int kK40FirstGenCode = 0x0301;

}  // namespace

const std::vector<FactoryRow>& PrinterFactory::rows() {
    using A = FactoryRow::Action;
    static const std::vector<FactoryRow> table = {
        // The generic first-generation command set.
        {"CqvPrinter", {"K6T"}, [](const ProbeFacts& f) { return version(f, 1); }, A::Build, make<CqvPrinter>, "K6T"},
        {"CqvPrinter", {"V9"}, [](const ProbeFacts& f) { return version(f, 1); }, A::Build, make<CqvPrinter>, "V9"},
        // The third generation.
        {"cPrinterV3", {"K6T", "V9"}, thirdGeneration, A::Build, make<cPrinterV3>, nullptr},
        {"cPrinterV3", {"K40"}, [](const ProbeFacts& f) { return f.typeCode != kK40FirstGenCode && thirdGeneration(f); },
         A::Build, make<cPrinterV3>, "K40"},
        {"cPrinterV3", {"K805"}, [](const ProbeFacts& f) { return f.typeCode == kK805Code && version(f, 3); }, A::Build,
         make<cPrinterV3>, "K805"},
        // K805 without the third-generation protocol: the probe speaks to it.
        {"cPrinter", {"K805"}, [](const ProbeFacts& f) { return f.typeCode == kK805Code && f.version != 3; },
         A::KeepProbe, nullptr, "K805"},
        {"none", {"K805"}, [](const ProbeFacts& f) { return f.typeCode != kK805Code; }, A::Skip, nullptr, nullptr},
    };
    return table;
}
