#include <gtest/gtest.h>

#include "tools/qvPrinterSim/PrinterSim.h"
#include "tools/qvPrinterSim/SimControl.h"

namespace qvsim {
namespace {

TEST(SimControl, LinesChangeTheStateOrSayWhyNot) {
    PrinterSim sim(*SimProfile::find("K6T"));
    const struct {
        const char* line;
        const char* answer;
    } cases[] = {
        {"set capStatus 1", "ok"},
        {"set power 0x05", "ok"},
        {"set rfid 1", "ok"},
        {"set power 256", "error: value 0 to 255"},
        {"set power -1", "error: value 0 to 255"},
        {"set power 5x", "error: value 0 to 255"},
        {"set power", "error: set FIELD VALUE"},
        {"set model 1", "error: unknown field model"},
        {"fault silence:dc:2", "ok"},
        {"fault nonsense", "error: bad fault nonsense"},
        {"clear-faults", "ok"},
        {"", "error: empty command"},
        {"open cover", "error: unknown command open"},
    };
    for (const auto& c : cases) EXPECT_EQ(SimControl::apply(sim, c.line), c.answer) << c.line;
    SimProfile p;
    sim.updateProfile([&](SimProfile& q) { p = q; });
    EXPECT_EQ(p.capStatus, 1);
    EXPECT_EQ(p.power, 5);
    EXPECT_TRUE(p.rfid);
}

}  // namespace
}  // namespace qvsim
