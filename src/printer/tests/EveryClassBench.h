#pragma once
// One printer object of any class of any generation on the simulated printer of its model and
// protocol generation: the ground of the tables that go through every class.
#include <functional>
#include <string>

#include "src/printer/V2/K40Printer/cK40V2.h"
#include "src/printer/V2/K52Printer/cK52V2.h"
#include "src/printer/V2/K6TPrinter/cK6tV2.h"
#include "src/printer/V2/R7Printer/cR7V2.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/k40M5QPrinter/Ck40M5QPrinter.h"
#include "src/printer/k40Printer/Ck40Printer.h"
#include "src/printer/k52Printer/Ck52Printer.h"
#include "src/printer/qvPrinter/tests/SimBench.h"
#include "src/printer/r7Printer/Cr7Printer.h"
#include "src/printer/r7tPrinter/CR7TPrinter.h"

class EveryClassBench : public SimPtyBench<cPrinter> {
public:
    using Change = std::function<void(qvsim::SimProfile&)>;

    EveryClassBench(int com, const char* mapPrefix) : SimPtyBench(com, 0.25, mapPrefix, &TestCqvPrinter::resetFamilyFlags) {}

    // A printer object of class T on the simulated `model` of that protocol generation.
    template <class T>
    void startAs(const char* model, int protocol, const Change& change = {}) {
        auto profile = *qvsim::SimProfile::find(model);
        profile.protocol = static_cast<uint8_t>(protocol);
        startSim<T>(profile, change);
    }
    // The firmware version asked once, so that no gate or length asks it again while the
    // printer gives odd answers.
    void knowVersion() {
        std::string version;
        ASSERT_TRUE(p->getSoftwareVersion(version));
    }
};

// Each class on its printer (a fatal failure when it does not connect).
namespace every_class {
inline void generic(EveryClassBench& b) {
    b.startAs<CqvPrinter>("K6T", 1);
    b.knowVersion();
}
inline void genericFirmware5(EveryClassBench& b) {
    b.startAs<CqvPrinter>("K6T", 1, [](qvsim::SimProfile& s) { s.firmware[0] = 5; });
    b.knowVersion();
}
inline void k40(EveryClassBench& b) { b.startAs<Ck40Printer>("K40", 1, [](qvsim::SimProfile& s) { s.subType = 1; }); }
inline void k40m5q(EveryClassBench& b) { b.startAs<Ck40M5QPrinter>("K40", 1); }
inline void k52(EveryClassBench& b) { b.startAs<Ck52Printer>("K52U", 1); }
inline void r7(EveryClassBench& b) {
    b.startAs<Cr7Printer>("R7", 1, [](qvsim::SimProfile& s) {
        s.firmware[0] = 2;
        s.firmware[1] = 5;
    });
}
inline void r7t(EveryClassBench& b) { b.startAs<CR7TPrinter>("R7T", 1); }
inline void k6tV2(EveryClassBench& b) { b.startAs<cK6tV2>("K6T", 2); }
inline void k40V2(EveryClassBench& b) { b.startAs<cK40V2>("K40", 2); }
inline void k52V2(EveryClassBench& b) { b.startAs<cK52V2>("K52U", 2); }
inline void r7V2(EveryClassBench& b) { b.startAs<cR7V2>("R7T", 2); }
inline void k40V3(EveryClassBench& b) { b.startAs<cK40V3>("K40", 3); }
inline void k6tV3(EveryClassBench& b) { b.startAs<cK6tV3>("K6T", 3); }
inline void k805V3(EveryClassBench& b) { b.startAs<cK805V3>("K805", 3); }
}  // namespace every_class
