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
    g_jobLabelType = data[1] >> 6;
    // A plausible page whose values come from the input; the rest of the input, parsed as JSON,
    // replaces one member (or the whole parameters) so odd types reach every reader.
    if (size < 12) return 0;
    auto number = [&](size_t i) {
        const int16_t raw = static_cast<int16_t>(data[i] | data[i + 1] << 8);
        return raw / 16.0;
    };
    Json::Value job;
    Json::Value& p = job["printerImageProcessingInfo"];
    p["width"] = number(2);
    p["height"] = number(4);
    const int orientations[] = {0, 90, 180, 270, 45, -1};
    p["orientation"] = orientations[data[6] % std::size(orientations)];
    for (int i = 0; i < 4; ++i) p["margin"].append(data[7 + i] / 8.0);
    const char* const keys[] = {"width", "height", "orientation", "margin", "printerImageProcessingInfo", ""};
    const char* key = keys[data[11] % std::size(keys)];
    Json::Value extra;
    Json::Reader reader;
    const char* text = reinterpret_cast<const char*>(data + 12);
    if (*key && reader.parse(text, text + (size - 12), extra)) {
        if (std::string(key) == "printerImageProcessingInfo")
            job[key] = extra;
        else
            p[key] = extra;
    }
    ImageSdkStatus status{0, "No error!"};
    JobParameters::parseJobParameters("", job, &status);
    PrinterSelection::select(nullptr);
    return 0;
}
