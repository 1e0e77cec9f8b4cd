/*
 * Forwards port writes and log lines to observers a test has installed, and passes a time scale to
 * the platform clock; both observers start null, so reports are dropped until one is set.
 */
#include "core/TestSeams.h"

#include <atomic>

#include "platform/Clock.h"
#include "valdric/TestSeams.h"

namespace {
std::atomic<valdric_test::PieceObserver> g_observer{nullptr};
std::atomic<valdric_test::LineObserver> g_lineObserver{nullptr};
}

namespace valdric_test {
void setPieceObserver(PieceObserver observer) { g_observer = observer; }
void setLineObserver(LineObserver observer) { g_lineObserver = observer; }
void setTimeScale(double scale) { platform::Clock::setTimeScale(scale); }
}  // namespace valdric_test

namespace bsdk {
void notePieceWrite(const char* cls, unsigned int size) {
    // The pointer is loaded once, so the null check and the call use the same observer.
    if (auto o = g_observer.load()) o(cls, size);
}
}  // namespace bsdk

namespace bsdk {
void noteLogLine(bool error, const char* line) {
    if (auto o = g_lineObserver.load()) o(error, line);
}
}  // namespace bsdk
