// The control part in every language: what each operation sends and returns. The builders of
// GvrA, GvrC, GvrE and GvrT answer 2 (not supported, nothing sent) until their commands are
// written; the part hands their answer on unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GvrZRig.h"

namespace bsdktest {
namespace {

struct Op {
    const char* name;
    std::function<int(PrinterControl*)> call;
    const char* gvrz;  // what a GvrZ printer receives
};

const Op kOps[] = {
    {"printLabels", [](PrinterControl* c) { return c->printLabels(1, 2); }, "^PQ1,,2^XZ\r\n"},
    {"feedLabel", [](PrinterControl* c) { return c->feedLabel(); }, "~PH"},
    {"cutPaper", [](PrinterControl* c) { return c->cutPaper(); }, "^XA^CN0^XZ\r\n"},
    {"calibrateMedia", [](PrinterControl* c) { return c->calibrateMedia(); }, "~JC"},
    {"rebootPrinter", [](PrinterControl* c) { return c->rebootPrinter(); }, "~JR"},
    {"printSelfTest", [](PrinterControl* c) { return c->printSelfTest(); }, "~WC"},
    {"printConfiguration", [](PrinterControl* c) { return c->printConfiguration(); }, "~WC"},
    {"reservedControl", [](PrinterControl* c) { return c->reservedControl(); }, nullptr},
    {"pausePrinting", [](PrinterControl* c) { return c->pausePrinting(); }, "~PP"},
    {"resumePrinting", [](PrinterControl* c) { return c->resumePrinting(); }, "~PS"},
    {"cancelAllJobs", [](PrinterControl* c) { return c->cancelAllJobs(); }, "~JA"},
};

TEST(PrinterControlParts, LanguageByOperation) {
    for (int language = LANGUAGE_GvrZ; language <= LANGUAGE_GvrA; ++language) {
        GvrZRig rig(static_cast<PrinterLanguage>(language));
        PrinterControl* control = rig.printer()->getPrinterControl();
        for (const Op& op : kOps) {
            SCOPED_TRACE(std::to_string(language) + " " + op.name);
            rig.clear();
            int result = -99;
            const unsigned int code = codeOf([&] { result = op.call(control); });
            const bool refused = !op.gvrz || (language == LANGUAGE_GvrC && std::string(op.name) == "cutPaper");
            // What reached the printer, told by a marker written after the operation.
            unsigned int written = 0;
            rig.connection()->write(reinterpret_cast<const unsigned char*>("#"), 1, &written);
            const std::string sent = rig.sentOnce("#");
            if (refused) {
                EXPECT_EQ(code, 11u);
                EXPECT_EQ(sent, "#");
            } else if (language == LANGUAGE_GvrZ) {
                EXPECT_EQ(code, 0u);
                EXPECT_EQ(result, 0);
                EXPECT_EQ(sent, std::string(op.gvrz) + "#");
            } else {
                EXPECT_EQ(code, 0u);
                EXPECT_EQ(result, 2);
                EXPECT_EQ(sent, "#");
            }
        }
    }
}

}  // namespace
}  // namespace bsdktest
