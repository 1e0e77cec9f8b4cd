// The hooks of the library's test build (see core/Seams.h): observers and a builder maker that
// the tests set, and the library folder from QV_BARCODE_SDK_DIR (read on every call, so each test
// can point the library at its own "Config.ini" and port libraries).
#include "TestSeams.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "core/Seams.h"
#include "platform/Clock.h"

namespace {
std::atomic<valdric_test::PieceObserver> g_pieceObserver{nullptr};
std::atomic<valdric_test::LineObserver> g_lineObserver{nullptr};
std::atomic<valdric_test::BuilderMaker> g_builderMaker{nullptr};
}  // namespace

namespace valdric_test {
void setPieceObserver(PieceObserver observer) { g_pieceObserver = observer; }
void setBuilderMaker(BuilderMaker maker) { g_builderMaker = maker; }
void setLineObserver(LineObserver observer) { g_lineObserver = observer; }
void setTimeScale(double scale) { platform::Clock::setTimeScale(scale); }
unsigned int builderCount() { return bsdk::cachedBuilderCount(); }
}  // namespace valdric_test

namespace bsdk::seams {

void pieceWritten(const char* className, unsigned int size) {
    if (auto o = g_pieceObserver.load()) o(className, size);
}

void lineWritten(bool error, const char* line) {
    if (auto o = g_lineObserver.load()) o(error, line);
}

CommandMethord* builderFor(Printer* printer) {
    auto maker = g_builderMaker.load();
    return maker ? maker(printer) : nullptr;
}

std::string libraryFolder() {
    const char* dir = std::getenv("QV_BARCODE_SDK_DIR");
    if (!dir || !*dir) return {};
    std::string d = dir;
    return d.back() == '/' ? d : d + "/";
}

}  // namespace bsdk::seams
