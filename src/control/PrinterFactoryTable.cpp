// The factory's rows: type text and condition -> printer class. Each printer class adds its rows
// here; conditions are written so that the rows of one type text exclude each other.
#include <memory>

#include "src/control/PrinterFactory.h"
#include "src/printer/cPrinter.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/k52Printer/Ck52Printer.h"
#include "src/printer/qvPrinter/CqvPrinter.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"
#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/V2/R7Printer/cR7V2.h"

namespace {

template <class T>
std::unique_ptr<cPrinter> make() {
    return std::make_unique<T>();
}

bool version(const ProbeFacts& f, int v) { return f.version == v; }
// The third generation: any protocol generation the first two do not claim.
bool thirdGeneration(const ProbeFacts& f) { return f.version != 1 && f.version != 2; }

constexpr int kK805Code = 0x0B00;
constexpr int kK40Code = 0x0301;  // the K40 of its own command rows, at any protocol generation
constexpr int kR7TCode = 0x0401;  // an R7 of this code (or of firmware 3.0 on) is the R7T

}  // namespace

const std::vector<FactoryRow>& PrinterFactory::rows() {
    using A = FactoryRow::Action;
    static const std::vector<FactoryRow> table = {
        // The generic first-generation command set.
        {"CqvPrinter", {"K6T"}, [](const ProbeFacts& f) { return version(f, 1); }, A::Build, make<CqvPrinter>, "K6T"},
        {"CqvPrinter", {"V9"}, [](const ProbeFacts& f) { return version(f, 1); }, A::Build, make<CqvPrinter>, "V9"},
        // The second generation.
        {"cK6tV2", {"K6T"}, [](const ProbeFacts& f) { return version(f, 2); }, A::Build, make<cK6tV2>, "K6T"},
        {"cK6tV2", {"V9"}, [](const ProbeFacts& f) { return version(f, 2); }, A::Build, make<cK6tV2>, "V9"},
        {"cK40V2", {"K40"}, [](const ProbeFacts& f) { return f.typeCode != kK40Code && version(f, 2); }, A::Build,
         make<cK40V2>, "K40"},
        // The first-generation K40 family.
        {"Ck40Printer", {"K40"}, [](const ProbeFacts& f) { return f.typeCode == kK40Code; }, A::Build,
         make<Ck40Printer>, "K40"},
        {"Ck40M5QPrinter", {"K40"}, [](const ProbeFacts& f) { return f.typeCode != kK40Code && version(f, 1); },
         A::Build, make<Ck40M5QPrinter>, "K40"},
        // The third generation.
        {"cK6tV3", {"K6T", "V9"}, thirdGeneration, A::Build, make<cK6tV3>, nullptr},
        {"cK40V3", {"K40"}, [](const ProbeFacts& f) { return f.typeCode != kK40Code && thirdGeneration(f); },
         A::Build, make<cK40V3>, "K40"},
        {"cK805V3", {"K805"}, [](const ProbeFacts& f) { return f.typeCode == kK805Code && version(f, 3); }, A::Build,
         make<cK805V3>, "K805"},
        // The R7 and R7T on any protocol generation but the first.
        {"cR7V2", {"R7", "R7T"}, [](const ProbeFacts& f) { return f.version != 1; }, A::Build, make<cR7V2>, nullptr},
        // The first-generation R7 before firmware 3.0 (the firmware is read only for such a probe).
        {"Cr7Printer", {"R7", "R7T"},
         [](const ProbeFacts& f) { return version(f, 1) && f.typeCode != kR7TCode && f.firmwareVersion() < 3.0; },
         A::Build, make<Cr7Printer>, nullptr},
        // The first-generation R7T: its type code, or an R7 from firmware 3.0 on.
        {"CR7TPrinter", {"R7", "R7T"},
         [](const ProbeFacts& f) { return version(f, 1) && (f.typeCode == kR7TCode || f.firmwareVersion() >= 3.0); },
         A::Build, make<CR7TPrinter>, nullptr},
        // The first-generation K52 family: the model is named from the probe's type code.
        {"Ck52Printer", {"K52", "K52U", "W615", "W615U"}, [](const ProbeFacts& f) { return version(f, 1); },
         A::Build, make<Ck52Printer>, nullptr, true},
        // The K52 family at any later generation, named from the probe's type code as well.
        {"cK52V2", {"K52", "K52U", "W615", "W615U"}, [](const ProbeFacts& f) { return !version(f, 1); },
         A::Build, make<cK52V2>, nullptr, true},
        // K805 without the third-generation protocol: the probe speaks to it.
        {"cPrinter", {"K805"}, [](const ProbeFacts& f) { return f.typeCode == kK805Code && f.version != 3; },
         A::KeepProbe, nullptr, "K805"},
        {"none", {"K805"}, [](const ProbeFacts& f) { return f.typeCode != kK805Code; }, A::Skip, nullptr, nullptr},
    };
    return table;
}
