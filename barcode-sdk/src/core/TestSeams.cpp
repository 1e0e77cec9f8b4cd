#include "core/TestSeams.h"

#include <atomic>

#include "valdric/TestSeams.h"

namespace {
std::atomic<valdric_test::PieceObserver> g_observer{nullptr};
}

namespace valdric_test {
void setPieceObserver(PieceObserver observer) { g_observer = observer; }
}  // namespace valdric_test

namespace bsdk {
void notePieceWrite(const char* cls, unsigned int size) {
    if (auto o = g_observer.load()) o(cls, size);
}
}  // namespace bsdk
