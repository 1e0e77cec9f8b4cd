// libFuzzer target for the request path: fragment assembly, strict parse and dispatch through the
// production table, with the library functions stubbed; also the client path decoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "StubSdk.h"
#include "server/DispatchTable.h"
#include "server/MessageAssembler.h"
#include "server/PathText.h"
#include "server/RequestDispatcher.h"
#include "server/cQvPrinterService.h"
#include "platform/Clock.h"
#include "platform/Console.h"

namespace {

void dropSink(void*, const char*, int) {}

struct Fixture {
    cQvPrinterService service;
    RequestDispatcher dispatcher{service, DispatchTable::rows()};
    Fixture() {
        service.sdk() = StubSdk::make();
        service.setReplyPath(&dropSink, nullptr);
        platform::Console::setSink([](const std::string&) {});
        // The waits of the job and update requests (pause retries, stop and update settle times)
        // stay short.
        platform::Clock::setTimeScale(0.001);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* f = new Fixture;
    if (size == 0) return 0;
    // The first byte picks the selection state and where the text is cut into two fragments.
    f->service.printerSelected = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = text.empty() ? 0 : data[0] % text.size();
    MessageAssembler assembler(4096);
    std::string message;
    assembler.add(text.data(), cut, false, message);
    if (assembler.add(text.data() + cut, text.size() - cut, true, message) == MessageAssembler::Result::Complete) {
        f->dispatcher.callPrintApi(message, nullptr);
    }
    std::string path;
    PathText::decodeUtf8Path(text, path);
    return 0;
}
