#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

class cPrinter;

// What the probe learned from the printer on a port.
struct ProbeFacts {
    std::string typeText;  // device type text ("K40"), empty when the printer gave none we know
    int typeCode = 0;      // device type * 256 + sub-type
    int version = 0;       // protocol generation; 0 no answer with one, -1 failed exchange
    // The firmware version as a number (3.05), read from the probe only when a row asks for it.
    std::function<double()> firmwareVersion;
};

// One row of the factory: the type texts it serves, the further condition, and what to do.
struct FactoryRow {
    enum class Action {
        Build,      // build make() in place of the probe
        KeepProbe,  // the probe (a plain cPrinter) itself is the printer object
        Skip,       // no printer object: the port is left without a printer
    };
    std::vector<std::string> types;               // exact type texts
    std::function<bool(const ProbeFacts&)> when;  // null: every printer of these types
    const char* className;                        // the class built, for logs and tests
    Action action = Action::Build;
    std::function<std::unique_ptr<cPrinter>()> make;
    const char* prefix = nullptr;  // name prefix; null: the type text
    // The class names the model from the type code: it gets the probe's code before connecting.
    bool takesTypeCode = false;
};

// The printer factory: the class for a printer's model and protocol generation. Each printer
// class adds its rows to the one table (PrinterFactoryTable.cpp); the first row whose type and
// condition match is taken.
class PrinterFactory {
public:
    static const std::vector<FactoryRow>& rows();
    // The first matching row of table, or null (unknown type: the port is skipped).
    static const FactoryRow* find(const ProbeFacts& facts, const std::vector<FactoryRow>& table = rows());
    // The name prefix of a row for a printer of this type text.
    static std::string prefixFor(const FactoryRow& row, const std::string& typeText);
    // The leading decimal number of a version text ("3.05" -> 3.05); 0 without one.
    static double leadingNumber(const std::string& text);
};
