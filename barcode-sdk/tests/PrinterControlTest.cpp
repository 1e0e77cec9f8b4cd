// The control part in every language: what each operation sends and returns (the part hands
// its builder's answer on unchanged).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GvrZRig.h"
#include "ScriptedBuilder.h"

namespace bsdktest {
namespace {

struct Op {
    const char* name;
    std::function<int(PrinterControl*)> call;
    // What a printer of each language receives (GvrZ, GvrE, GvrC, GvrT, GvrA); null: refused.
    const char* sent[5];
};

const Op kOps[] = {
    {"printLabels", [](PrinterControl* c) { return c->printLabels(1, 2); },
     {"^PQ1,,2^XZ\r\n", "P1,2\r\n", "PRINT\r\n", "PRINT 1,2\r\n", "Q0001\r\nE\r\n\x02JP000\r\n\x02H\r\n"}},
    {"feedLabel", [](PrinterControl* c) { return c->feedLabel(); }, {"~PH", "~PH", "\x0c", "\x1b!F\r\n", "\x02" "F\r\n"}},
    {"cutPaper", [](PrinterControl* c) { return c->cutPaper(); },
     {"^XA^CN0^XZ\r\n", "C\r\n", nullptr, "CUT\r\n", "\x02o\r\n"}},
    {"calibrateMedia", [](PrinterControl* c) { return c->calibrateMedia(); },
     {"~JC", "xa\r\n", "! U1 MEDIA-CALIBRATE\r\n", "AUTODETECT\r\n", "\x02JC\r\n"}},
    {"rebootPrinter", [](PrinterControl* c) { return c->rebootPrinter(); },
     {"~JR", "^@\r\n", "! U1 do \"device.reset\" \"\"\r\n", "\x1b!C\r\n", "\x02H\r\n\x01#\r\n"}},
    {"printSelfTest", [](PrinterControl* c) { return c->printSelfTest(); },
     {"~WC", "U\r\n", "! U1 PRN-CONFIG-LIST\r\n", "SELFTEST\r\n", "\x02Z\r\n"}},
    {"printConfiguration", [](PrinterControl* c) { return c->printConfiguration(); },
     {"~WC", "U\r\n", "! U1 PRN-CONFIG-LIST\r\n", "SELFTEST\r\n", "\x02Z\r\n"}},
    {"reservedControl", [](PrinterControl* c) { return c->reservedControl(); }, {}},
    {"pausePrinting", [](PrinterControl* c) { return c->pausePrinting(); }, {"~PP", "", "", "", ""}},
    {"resumePrinting", [](PrinterControl* c) { return c->resumePrinting(); }, {"~PS", "", "", "", ""}},
    {"cancelAllJobs", [](PrinterControl* c) { return c->cancelAllJobs(); }, {"~JA", "", "", "", ""}},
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
            const char* expected = op.sent[language - LANGUAGE_GvrZ];
            // What reached the printer, told by a marker written after the operation (one that no
            // language's command holds: GvrA's reboot sends "#").
            const std::string marker = "<end>";
            unsigned int written = 0;
            rig.connection()->write(reinterpret_cast<const unsigned char*>(marker.data()), marker.size(), &written);
            const std::string sent = rig.sentOnce(marker);
            if (!expected) {
                EXPECT_EQ(code, 11u);
                EXPECT_EQ(sent, marker);
            } else {
                EXPECT_EQ(code, 0u);
                EXPECT_EQ(result, 0);
                EXPECT_EQ(sent, std::string(expected) + marker);
            }
        }
    }
}

// The control part writes no log line: not when it is made or destroyed, not for an operation,
// not for a refusal.
TEST(PrinterControlParts, WriteNoLogLine) {
    for (int language = LANGUAGE_GvrZ; language <= LANGUAGE_GvrA; ++language) {
        SCOPED_TRACE(language);
        LogLines log;
        {
            GvrZRig rig(static_cast<PrinterLanguage>(language));
            PrinterControl* control = rig.printer()->getPrinterControl();
            control->feedLabel();
            codeOf([&] { control->reservedControl(); });
        }
        EXPECT_EQ(log.with("PrinterControl"), std::vector<std::string>{});
        EXPECT_FALSE(log.with("LabelEdit").empty());  // the other parts still trace
    }
}

}  // namespace
}  // namespace bsdktest
