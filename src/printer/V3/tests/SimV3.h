#pragma once
// A third-generation printer object connected over a real pseudo-terminal to the simulated
// third-generation printer. Protocol waits run scaled down; the simulator's copy pacing shrinks
// with them.
#include <functional>
#include <string>
#include <vector>

#include "src/printer/cPrinterV3.h"
#include "src/printer/tests/SimPtyBench.h"

class SimV3 : public SimPtyBench<cPrinterV3> {
protected:
    using Bytes = std::vector<uint8_t>;
    static constexpr int kCom = 44;
    static constexpr double kTimeScale = 0.25;

    SimV3() : SimPtyBench(kCom, kTimeScale, "qv-gen3-", &cPrinterV3::resetFamilyFlags) {}

    // Starts a generation-3 simulator of the model (changed by `change`) and connects a fresh
    // printer object of class T.
    template <class T = cPrinterV3>
    void start(const std::function<void(qvsim::SimProfile&)>& change = {}, const std::string& model = "K40") {
        auto profile = *qvsim::SimProfile::find(model);
        profile.protocol = 3;
        startSim<T>(profile, change);
    }
};

// A page with blank runs, runs of identical rows across block ends and rows that all differ.
inline std::vector<uint8_t> makeV3Page(int rows, int widthDots) {
    const int stride = (widthDots + 7) / 8;
    std::vector<uint8_t> page(static_cast<size_t>(rows) * stride, 0);
    for (int r = 0; r < rows; ++r) {
        uint8_t* row = page.data() + static_cast<size_t>(r) * stride;
        if (r < 10 || (r >= 230 && r < 260)) continue;
        for (int b = 0; b < stride; ++b)
            row[b] = r < 210 ? static_cast<uint8_t>(0x5A ^ b) : static_cast<uint8_t>(r * 7 + b * 13);
        if (widthDots % 8) row[stride - 1] &= static_cast<uint8_t>(0xFF << (8 - widthDots % 8));
    }
    return page;
}
