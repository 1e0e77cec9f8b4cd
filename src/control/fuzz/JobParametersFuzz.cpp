// Job texts from clients through the job parameters: any JSON, any printer family, without an
// image library (rendering refuses cleanly). Nothing may crash, overflow or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <json/json.h>

#include "platform/Console.h"
#include "src/control/JobParameters.h"
#include "src/control/PrinterSelection.h"
#include "src/control/SdkState.h"
#include "src/printer/cPrinter.h"

namespace {

class NamedPrinter : public cPrinter {
public:
    NamedPrinter(const std::string& name, int head, const std::string& version) {
        m_name = name;
        m_headMode = head;
        m_softwareVersion = version;
    }
    bool getPrinterType(int* code) override {
        if (code) *code = 0;
        return true;
    }
};

const char* const kNames[] = {"K6T_1", "V9", "K40", "K805", "R7T", "R7", "K52U", "W615",
                              "K33 Label Printer", "8M357", "Q1"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (platform::Console::setSink([](const std::string&) {}), true);
    (void)quiet;
    if (size < 2) return 0;
    const std::string version = (data[0] & 0x80) ? "2.10" : "3.02";
    PrinterSelection::select(std::make_shared<NamedPrinter>(kNames[data[0] % std::size(kNames)], data[1] & 3, version));
    SdkState::jobLabelType = data[1] >> 6;
    Json::Value job;
    Json::Reader reader;
    const char* text = reinterpret_cast<const char*>(data + 2);
    if (reader.parse(text, text + (size - 2), job)) {
        ImageSdkStatus status{0, "No error!"};
        JobParameters::parseJobParameters("", job, &status);
        if (job.isObject()) JobParameters::readInt(job, "printQuantity", -1, -2);
    }
    PrinterSelection::select(nullptr);
    return 0;
}
