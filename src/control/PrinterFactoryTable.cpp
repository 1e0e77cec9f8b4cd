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
    // Type text, condition, class built, name prefix.
    static const std::vector<FactoryRow> table = {
        // The generic first-generation command set.
        {.types = {"K6T"},
         .when = [](const ProbeFacts& f) { return version(f, 1); },
         .className = "CqvPrinter",
         .action = A::Build,
         .make = make<CqvPrinter>,
         .prefix = "K6T"},
        {.types = {"V9"},
         .when = [](const ProbeFacts& f) { return version(f, 1); },
         .className = "CqvPrinter",
         .action = A::Build,
         .make = make<CqvPrinter>,
         .prefix = "V9"},
        // The second generation.
        {.types = {"K6T"},
         .when = [](const ProbeFacts& f) { return version(f, 2); },
         .className = "cK6tV2",
         .action = A::Build,
         .make = make<cK6tV2>,
         .prefix = "K6T"},
        {.types = {"V9"},
         .when = [](const ProbeFacts& f) { return version(f, 2); },
         .className = "cK6tV2",
         .action = A::Build,
         .make = make<cK6tV2>,
         .prefix = "V9"},
        {.types = {"K40"},
         .when = [](const ProbeFacts& f) { return f.typeCode != kK40Code && version(f, 2); },
         .className = "cK40V2",
         .action = A::Build,
         .make = make<cK40V2>,
         .prefix = "K40"},
        // The first-generation K40 family.
        {.types = {"K40"},
         .when = [](const ProbeFacts& f) { return f.typeCode == kK40Code; },
         .className = "Ck40Printer",
         .action = A::Build,
         .make = make<Ck40Printer>,
         .prefix = "K40"},
        {.types = {"K40"},
         .when = [](const ProbeFacts& f) { return f.typeCode != kK40Code && version(f, 1); },
         .className = "Ck40M5QPrinter",
         .action = A::Build,
         .make = make<Ck40M5QPrinter>,
         .prefix = "K40"},
        // The third generation.
        {.types = {"K6T", "V9"},
         .when = thirdGeneration,
         .className = "cK6tV3",
         .action = A::Build,
         .make = make<cK6tV3>,
         .prefix = nullptr},
        {.types = {"K40"},
         .when = [](const ProbeFacts& f) { return f.typeCode != kK40Code && thirdGeneration(f); },
         .className = "cK40V3",
         .action = A::Build,
         .make = make<cK40V3>,
         .prefix = "K40"},
        {.types = {"K805"},
         .when = [](const ProbeFacts& f) { return f.typeCode == kK805Code && version(f, 3); },
         .className = "cK805V3",
         .action = A::Build,
         .make = make<cK805V3>,
         .prefix = "K805"},
        // The R7 and R7T on any protocol generation but the first.
        {.types = {"R7", "R7T"},
         .when = [](const ProbeFacts& f) { return f.version != 1; },
         .className = "cR7V2",
         .action = A::Build,
         .make = make<cR7V2>,
         .prefix = nullptr},
        // The first-generation R7 before firmware 3.0 (the firmware is read only for such a probe).
        {.types = {"R7", "R7T"},
         .when = [](const ProbeFacts& f) {
                   return version(f, 1) && f.typeCode != kR7TCode && f.firmwareVersion() < 3.0;
               },
         .className = "Cr7Printer",
         .action = A::Build,
         .make = make<Cr7Printer>,
         .prefix = nullptr},
        // The first-generation R7T: its type code, or an R7 from firmware 3.0 on.
        {.types = {"R7", "R7T"},
         .when = [](const ProbeFacts& f) {
                   return version(f, 1) && (f.typeCode == kR7TCode || f.firmwareVersion() >= 3.0);
               },
         .className = "CR7TPrinter",
         .action = A::Build,
         .make = make<CR7TPrinter>,
         .prefix = nullptr},
        // The first-generation K52 family: the model is named from the probe's type code.
        {.types = {"K52", "K52U", "W615", "W615U"},
         .when = [](const ProbeFacts& f) { return version(f, 1); },
         .className = "Ck52Printer",
         .action = A::Build,
         .make = make<Ck52Printer>,
         .prefix = nullptr,
         .takesTypeCode = true},
        // The K52 family at any later generation, named from the probe's type code as well.
        {.types = {"K52", "K52U", "W615", "W615U"},
         .when = [](const ProbeFacts& f) { return !version(f, 1); },
         .className = "cK52V2",
         .action = A::Build,
         .make = make<cK52V2>,
         .prefix = nullptr,
         .takesTypeCode = true},
        // K805 without the third-generation protocol: the probe speaks to it.
        {.types = {"K805"},
         .when = [](const ProbeFacts& f) { return f.typeCode == kK805Code && f.version != 3; },
         .className = "cPrinter",
         .action = A::KeepProbe,
         .make = nullptr,
         .prefix = "K805"},
        {.types = {"K805"},
         .when = [](const ProbeFacts& f) { return f.typeCode != kK805Code; },
         .className = "none",
         .action = A::Skip,
         .make = nullptr,
         .prefix = nullptr},
    };
    return table;
}
