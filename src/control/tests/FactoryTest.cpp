// The factory table, the port numbers and the list text, in-process.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <memory>

#include "src/control/LastError.h"
#include "src/control/PrinterDiscovery.h"
#include "src/control/PrinterFactory.h"
#include "src/control/PrinterMap.h"
#include "src/control/PrinterSelection.h"
#include "src/control/PrinterSelector.h"
#include "src/control/qvPrinterSdk.h"
#include "src/printer/V3/K40Printer/cK40V3.h"
#include "src/printer/V3/K6TPrinter/cK6tV3.h"
#include "src/printer/V3/K805Printer/cK805V3.h"
#include "src/printer/cPrinter.h"

namespace {

// Describes a probed printer without needing one. firmwareVersion is a function, so the firmware
// is read only when a rule calls it. If reads is given, it counts those calls and must outlive the
// returned facts, which keep the pointer.
ProbeFacts facts(const char* type, int code, int version, double firmware = 4.01, int* reads = nullptr) {
    ProbeFacts f;
    f.typeText = type;
    f.typeCode = code;
    f.version = version;
    f.firmwareVersion = [firmware, reads] {
        if (reads) ++*reads;
        return firmware;
    };
    return f;
}

// The rows of the printer classes that exist: class built (or "none") and name prefix.
TEST(PrinterFactory, RowsOfTheTable) {
    struct Case {
        const char* type;
        int code;
        int version;
        const char* className;  // null: no row
        FactoryRow::Action action;
        const char* prefix;
    };
    using A = FactoryRow::Action;
    // One type can lead to several classes: K6T gives CqvPrinter for version 1, cK6tV2 for 2 and
    // cK6tV3 for 3. K805 with code 0x0B00 builds a class for version 3 but keeps the probe for 0,
    // 1 and 4. The name "none" belongs to a row that is found and says Skip, whereas null means
    // that find returns no row.
    const Case cases[] = {
        {"K6T", 0x0100, 1, "CqvPrinter", A::Build, "K6T"},
        {"V9", 0x0101, 1, "CqvPrinter", A::Build, "V9"},
        {"K6T", 0x0100, 2, "cK6tV2", A::Build, "K6T"},
        {"V9", 0x0101, 2, "cK6tV2", A::Build, "V9"},
        {"K40", 0x0301, 1, "Ck40Printer", A::Build, "K40"},
        {"K40", 0x0301, 3, "Ck40Printer", A::Build, "K40"},
        {"K40", 0x0300, 1, "Ck40M5QPrinter", A::Build, "K40"},
        {"K40", 0x0302, 1, "Ck40M5QPrinter", A::Build, "K40"},
        {"K40", 0x0300, 2, "cK40V2", A::Build, "K40"},
        {"K52", 0x0800, 1, "Ck52Printer", A::Build, "K52"},
        {"K52U", 0x0802, 1, "Ck52Printer", A::Build, "K52U"},
        {"W615", 0x0803, 1, "Ck52Printer", A::Build, "W615"},
        {"W615U", 0x0804, 1, "Ck52Printer", A::Build, "W615U"},
        {"K52", 0x0800, 2, "cK52V2", A::Build, "K52"},
        {"K52U", 0x0802, 2, "cK52V2", A::Build, "K52U"},
        {"W615", 0x0803, 2, "cK52V2", A::Build, "W615"},
        {"W615U", 0x0804, 3, "cK52V2", A::Build, "W615U"},
        {"K805", 0x0B00, 1, "cPrinter", A::KeepProbe, "K805"},
        {"K805", 0x0B00, 0, "cPrinter", A::KeepProbe, "K805"},
        {"K805", 0x0B01, 3, "none", A::Skip, "K805"},
        {"K805", 0x0B01, 1, "none", A::Skip, "K805"},
        // The third generation: any protocol the first two do not claim.
        {"K6T", 0x0100, 3, "cK6tV3", A::Build, "K6T"},
        {"V9", 0x0101, 4, "cK6tV3", A::Build, "V9"},
        {"K40", 0x0300, 3, "cK40V3", A::Build, "K40"},
        {"K805", 0x0B00, 3, "cK805V3", A::Build, "K805"},
        {"K805", 0x0B00, 4, "cPrinter", A::KeepProbe, "K805"},
        {"", 0, 1, nullptr, A::Skip, nullptr},       // the printer gave no type we know
        {"k6t", 0x0100, 1, nullptr, A::Skip, nullptr},  // exact comparison
    };
    for (const Case& c : cases) {
        const FactoryRow* row = PrinterFactory::find(facts(c.type, c.code, c.version));
        if (!c.className) {
            EXPECT_EQ(row, nullptr) << c.type;
            continue;
        }
        // ASSERT ends the test here, because the checks below dereference row.
        ASSERT_NE(row, nullptr) << c.type << " " << c.version;
        EXPECT_STREQ(row->className, c.className) << c.type;
        EXPECT_EQ(row->action, c.action) << c.type;
        // The type text goes in with the row because one class serves several models: K52U and
        // W615 both give cK52V2 for version 2, yet each keeps its own prefix.
        EXPECT_EQ(PrinterFactory::prefixFor(*row, c.type), c.prefix) << c.type;
        if (row->make) {
            std::unique_ptr<cPrinter> p = row->make();
            EXPECT_NE(p, nullptr);
        }
        // The K52 family names the model from the probe's type code.
        EXPECT_EQ(row->takesTypeCode,
                  std::string(c.className) == "Ck52Printer" || std::string(c.className) == "cK52V2")
            << c.type;
    }
}

// The third-generation rows build the model classes themselves.
TEST(PrinterFactory, ThirdGenerationModelClasses) {
    // A row's className is only text, so this builds the object and lets dynamic_cast judge its
    // real type. A missing row or an empty make gives null, and casting null gives null, so that
    // fails the check too.
    const auto built = [](const char* type, int code) {
        const FactoryRow* row = PrinterFactory::find(facts(type, code, 3));
        return row && row->make ? row->make() : nullptr;
    };
    EXPECT_NE(dynamic_cast<cK40V3*>(built("K40", 0x0300).get()), nullptr);
    EXPECT_NE(dynamic_cast<cK6tV3*>(built("K6T", 0x0100).get()), nullptr);
    EXPECT_NE(dynamic_cast<cK6tV3*>(built("V9", 0x0101).get()), nullptr);
    EXPECT_NE(dynamic_cast<cK805V3*>(built("K805", 0x0B00).get()), nullptr);
}

// The R7 family: on the first generation the R7 class for a type code other than 0x0401 below
// firmware 3.0, the R7T class for 0x0401 or from firmware 3.0 on; on any other generation the
// second generation's class, whatever the code and firmware.
TEST(PrinterFactory, R7RowsByTypeCodeAndFirmware) {
    // The cases pin the firmware limit from both sides: 2.99 gives Cr7Printer, 3.0 gives
    // CR7TPrinter. They also show that the code outweighs the type text: R7T with 0x0400 and
    // firmware 2.0 gives Cr7Printer, R7 with 0x0401 and 1.0 gives CR7TPrinter.
    struct Case {
        const char* type;
        int code, version;
        double firmware;
        const char* className;
    } const cases[] = {
        {"R7", 0x0400, 1, 2.05, "Cr7Printer"},   {"R7", 0x0400, 1, 2.99, "Cr7Printer"},
        {"R7", 0x0402, 1, 1.0, "Cr7Printer"},    {"R7", 0x0400, 1, 3.0, "CR7TPrinter"},
        {"R7", 0x0400, 1, 4.01, "CR7TPrinter"},  {"R7T", 0x0401, 1, 2.05, "CR7TPrinter"},
        {"R7T", 0x0400, 1, 2.0, "Cr7Printer"},   {"R7", 0x0401, 1, 1.0, "CR7TPrinter"},
        {"R7", 0x0400, 2, 2.05, "cR7V2"},        {"R7T", 0x0401, 2, 4.01, "cR7V2"},
        {"R7", 0x0400, 3, 4.01, "cR7V2"},
    };
    for (const Case& c : cases) {
        const FactoryRow* row = PrinterFactory::find(facts(c.type, c.code, c.version, c.firmware));
        // Null both for a missing row and for a row that builds nothing, so the single ASSERT
        // below guards *row and make().
        const char* got = row && row->make ? row->className : nullptr;
        // Many cases share a type, so the message carries all four inputs; the code appears in
        // decimal, 0x0400 as 1024.
        const std::string where = std::string(c.type) + " " + std::to_string(c.code) + " v" +
                                  std::to_string(c.version) + " fw " + std::to_string(c.firmware);
        ASSERT_TRUE(got) << where;
        EXPECT_STREQ(got, c.className) << where;
        EXPECT_EQ(PrinterFactory::prefixFor(*row, c.type), c.type) << where;
        EXPECT_FLOAT_EQ(row->make()->getPrinterDpi(), 11.81f);
    }
}

// Later printer classes add rows: the first match wins, and only rows that ask read the firmware.
TEST(PrinterFactory, FirstMatchingRowAndFirmwareReadOnlyWhenAsked) {
    // Passed to find as the table to search. Order matters: a row without a condition accepts any
    // facts of its types, so it stands last, or it would hide the rows behind it. make can stay
    // null because only the choice of row is tested.
    const std::vector<FactoryRow> table = {
        {.types = {"R7", "R7T"},
         .when = [](const ProbeFacts& f) { return f.typeCode == 0x0401; },
         .className = "A",
         .action = FactoryRow::Action::Build,
         .make = nullptr,
         .prefix = "R7T"},
        {.types = {"R7", "R7T"},
         .when = [](const ProbeFacts& f) { return f.firmwareVersion() >= 3.0; },
         .className = "B",
         .action = FactoryRow::Action::Build,
         .make = nullptr,
         .prefix = "R7"},
        {.types = {"R7", "R7T"},
         .when = nullptr,
         .className = "C",
         .action = FactoryRow::Action::Build,
         .make = nullptr,
         .prefix = "R7"},
    };
    int reads = 0;
    EXPECT_STREQ(PrinterFactory::find(facts("R7T", 0x0401, 1, 2.1, &reads), table)->className, "A");
    // Row A matches on the type code, so row B's condition never runs.
    EXPECT_EQ(reads, 0);
    EXPECT_STREQ(PrinterFactory::find(facts("R7", 0x0400, 1, 3.0, &reads), table)->className, "B");
    EXPECT_STREQ(PrinterFactory::find(facts("R7", 0x0400, 1, 2.1, &reads), table)->className, "C");
    // One read for each R7 lookup, as the counter is not reset: 3.0 satisfies row B, while 2.1
    // fails it and falls through to C.
    EXPECT_EQ(reads, 2);
}

// Both parsers answer 0 when they find no number. leadingNumber accepts one only at the very start
// and ignores what follows it, so "2.10b" gives 2.10 but "v3.0" gives 0.
TEST(PrinterFactory, LeadingNumberAndPortNumber) {
    EXPECT_DOUBLE_EQ(PrinterFactory::leadingNumber("3.05"), 3.05);
    EXPECT_DOUBLE_EQ(PrinterFactory::leadingNumber("2.10b"), 2.10);
    EXPECT_DOUBLE_EQ(PrinterFactory::leadingNumber("v3.0"), 0.0);
    EXPECT_DOUBLE_EQ(PrinterFactory::leadingNumber(""), 0.0);
    EXPECT_EQ(PrinterDiscovery::portNumber("COM12"), 12);
    EXPECT_EQ(PrinterDiscovery::portNumber("COM3"), 3);
    EXPECT_EQ(PrinterDiscovery::portNumber("COM"), 0);
    EXPECT_EQ(PrinterDiscovery::portNumber("COMx"), 0);
    // Too large for an int: the answer is 0, not a wrapped or shortened number.
    EXPECT_EQ(PrinterDiscovery::portNumber("COM99999999999999"), 0);
}

// Names are escaped: a name with a quote or a backslash still gives a JSON object.
TEST(PrinterDiscovery, ListTextIsValidJsonWhateverTheNames) {
    std::vector<printerInfo> entries = {
        {nullptr, "K6T_12345678", 3},
        {nullptr, "Label \"Office\" \\ 2", 12},
    };
    const std::string text = PrinterDiscovery::listText(entries);
    // Ports are written as JSON strings, and the entries keep the order they were given in.
    EXPECT_EQ(text, R"({"K6T_12345678":"3","Label \"Office\" \\ 2":"12"})");
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(text, parsed));
    EXPECT_EQ(parsed["Label \"Office\" \\ 2"].asString(), "12");
    EXPECT_EQ(PrinterDiscovery::listText({}), "{}");
}

// The name written back is bounded by the caller's buffer; the printer keeps its whole name.
TEST(PrinterSelector, NameWrittenBackFitsTheBuffer) {
    const std::string longName(300, 'W');
    std::shared_ptr<cPrinter> printer = PrinterMap::own(std::make_unique<cPrinter>());
    PrinterMap::add({printer, longName, 0});
    // Both members are char arrays, so canary starts right behind name and catches a write past
    // its end.
    struct Buffer {
        char name[kSelectPrinterNameCapacity];
        char canary[32];
    } buf;
    // The fill leaves no zero byte in name except the one set next, so the strlen check also shows
    // that select wrote its own terminator.
    std::memset(&buf, '#', sizeof buf);
    buf.name[0] = '\0';
    int port = -1;
    // False reports the failed connection only: the checks below still expect the printer to be
    // selected and its name and port written back.
    EXPECT_FALSE(PrinterSelector::select(buf.name, sizeof buf.name, &port));  // no port 0 to open
    EXPECT_EQ(std::strlen(buf.name), kSelectPrinterNameCapacity - 1);
    EXPECT_EQ(std::string(buf.canary, sizeof buf.canary), std::string(sizeof buf.canary, '#'));
    EXPECT_EQ(port, 0);
    EXPECT_EQ(PrinterSelection::current(), printer);
    EXPECT_EQ(printer->getConnectPrinter(), longName);
    EXPECT_EQ(LastError::text(), "error:initPrinterConnect!");
    // The selection and the map outlive this test, so it undoes both, clearing the selection
    // before the printer leaves the map.
    PrinterSelection::select(nullptr);
    PrinterMap::remove(printer.get());
}

}  // namespace
