#pragma once
// The simulator as a test uses it: every read of its record first waits until it has taken in
// all that the host wrote before the read (waitQuiet), so that a count made right after a call
// that ends without an answer never misses a frame still on its way, however late a busy machine
// runs the simulator. A change of its record, faults or state waits the same way, so that it
// neither drops nor changes the answer of a frame of the call before. now() is the simulator as
// it stands, for a test that looks while the host is still writing (a loop waiting for a frame).
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/qvPrinterSim/PrinterSim.h"

namespace qvsim {

class SettledSim : public PrinterSim {
public:
    // How long a read waits at most for the simulator to take in the host's bytes.
    static constexpr int kSettleMs = 5000;

    using PrinterSim::PrinterSim;

    // Blocking, the test's thread; false when the simulator did not take everything in within
    // kSettleMs (the read then shows what it has).
    bool settle() const { return waitQuiet(kSettleMs); }
    const PrinterSim& now() const { return *this; }
    PrinterSim& now() { return *this; }

    std::vector<SimFrame> frames() const {
        settle();
        return PrinterSim::frames();
    }
    std::vector<SimFrame> frames(uint8_t command) const {
        settle();
        return PrinterSim::frames(command);
    }
    std::vector<Bytes> answers() const {
        settle();
        return PrinterSim::answers();
    }
    std::vector<uint64_t> answerTimes() const {
        settle();
        return PrinterSim::answerTimes();
    }
    Bytes strayBytes() const {
        settle();
        return PrinterSim::strayBytes();
    }
    size_t badFrames() const {
        settle();
        return PrinterSim::badFrames();
    }
    std::vector<SimPage> pages() const {
        settle();
        return PrinterSim::pages();
    }
    std::vector<std::string> problems() const {
        settle();
        return PrinterSim::problems();
    }
    SimUpdate update() const {
        settle();
        return PrinterSim::update();
    }

    void clearRecords() {
        settle();
        PrinterSim::clearRecords();
    }
    void inject(const SimFault& fault) {
        settle();
        PrinterSim::inject(fault);
    }
    void clearFaults() {
        settle();
        PrinterSim::clearFaults();
    }
    void updateProfile(const std::function<void(SimProfile&)>& change) {
        settle();
        PrinterSim::updateProfile(change);
    }
};

}  // namespace qvsim
