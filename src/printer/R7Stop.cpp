#include "src/printer/R7Stop.h"

#include <chrono>
#include <exception>

#include "platform/Clock.h"
#include "src/printer/CommandFrame.h"
#include "src/printer/cPrinter.h"
#include "unit/log/Log.h"

namespace {

constexpr int kCancelTimeoutMs = 50;

bool notSent() {
    cPrinter::setPrintLastError(false, 23, "send stop print error!");
    return false;
}

}  // namespace

bool R7Stop::run(cPrinter& printer, const Seams& s) {
    QV_LOG_INFO << "stop print begin";
    if (!s.jobStarted.load() || s.stopRequested.load()) return true;
    try {
        bool written;
        {
            // A blank page under way finishes its wait first.
            std::lock_guard<std::mutex> print(s.printMutex);
            s.stopRequested.exchange(true);
            // Written under the exchange lock: never inside another thread's exchange.
            written = printer.writeCommand(CommandFrame::of(0xDA, {0x01}), nullptr, 0, kCancelTimeoutMs);
            // Lowered before any page gets the print mutex, and on every way out: a raised flag
            // would refuse every later page of the family.
            s.stopRequested.exchange(false);
        }
        if (!written) return notSent();
        if (s.printing.load()) {
            std::unique_lock<std::mutex> lk(s.listenerLock);
            s.listenerDone.wait_for(lk, std::chrono::milliseconds(platform::Clock::scaled(kStopWaitMs)),
                                    [&] { return !s.listening(); });
        }
        printer.endJob();
        return true;
    } catch (const std::exception& e) {
        QV_LOG_ERROR << e.what();
        s.stopRequested.exchange(false);
        return notSent();
    }
}
