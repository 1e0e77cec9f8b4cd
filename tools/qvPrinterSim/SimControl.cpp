#include "tools/qvPrinterSim/SimControl.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/qvPrinterSim/PrinterSim.h"

namespace qvsim {
namespace {

// The byte-sized state values a command may set, by name.
const std::map<std::string, uint8_t SimProfile::*>& byteFields() {
    static const std::map<std::string, uint8_t SimProfile::*> t = {
        {"capStatus", &SimProfile::capStatus}, {"power", &SimProfile::power},
        {"density", &SimProfile::density},     {"speed", &SimProfile::speed},
        {"labelType", &SimProfile::labelType}, {"language", &SimProfile::language},
        {"autoOff", &SimProfile::autoOff},     {"printMode", &SimProfile::printMode},
        {"paper", &SimProfile::paper},         {"paperStatus", &SimProfile::paperStatus},
        {"rfidStatus", &SimProfile::rfidStatus}, {"tags", &SimProfile::tagRecords},
        {"material", &SimProfile::material},   {"reportReady", &SimProfile::reportReady},
    };
    return t;
}

std::string setField(PrinterSim& sim, std::istringstream& in) {
    std::string field, value;
    if (!(in >> field >> value)) return "error: set FIELD VALUE";
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 0);
    if (*end != '\0' || v < 0 || v > 255) return "error: value 0 to 255";
    if (field == "rfid") {
        sim.updateProfile([&](SimProfile& p) { p.rfid = v != 0; });
        return "ok";
    }
    auto it = byteFields().find(field);
    if (it == byteFields().end()) return "error: unknown field " + field;
    sim.updateProfile([&](SimProfile& p) { p.*(it->second) = static_cast<uint8_t>(v); });
    return "ok";
}

std::string addFault(PrinterSim& sim, std::istringstream& in) {
    std::string spec;
    if (!(in >> spec)) return "error: fault SPEC";
    auto f = SimFault::parse(spec);
    if (!f) return "error: bad fault " + spec;
    sim.inject(*f);
    return "ok";
}

std::string clearFaults(PrinterSim& sim, std::istringstream&) {
    sim.clearFaults();
    return "ok";
}

// How many frames of one command (a hex byte) the printer has taken in: a test waits on it for
// the host to have reached a point of its protocol.
// The command byte (hex) a control line names; the error to answer when it names none.
std::string readCommand(std::istringstream& in, const char* usage, uint8_t& command) {
    std::string word;
    if (!(in >> word)) return std::string("error: ") + usage;
    char* end = nullptr;
    const unsigned long value = std::strtoul(word.c_str(), &end, 16);
    if (*end != '\0' || word[0] == '-' || value > 0xFF) return "error: command a hex byte";
    command = static_cast<uint8_t>(value);
    return {};
}

std::string countFrames(PrinterSim& sim, std::istringstream& in) {
    uint8_t command = 0;
    if (std::string error = readCommand(in, "frames COMMAND", command); !error.empty()) return error;
    return "ok " + std::to_string(sim.frames(command).size());
}

// How many frames of one command have had their answer go out: a test tells by it whether the
// host heard the printer's answer before or after something else.
std::string countAnswered(PrinterSim& sim, std::istringstream& in) {
    uint8_t command = 0;
    if (std::string error = readCommand(in, "answered COMMAND", command); !error.empty()) return error;
    const std::vector<SimFrame> frames = sim.frames(command);
    return "ok " + std::to_string(std::count_if(frames.begin(), frames.end(),
                                                [](const SimFrame& f) { return f.answeredMs != 0; }));
}

// How many pages the printer has built from everything the host wrote before the line: answered
// once it has taken that in, so a test that knows the host is done reads the final count (the
// program writes the new pages' files right after).
std::string countPages(PrinterSim& sim, std::istringstream&) {
    if (!sim.waitQuiet(5000)) return "error: the printer is still taking in the host's bytes";
    return "ok " + std::to_string(sim.pages().size());
}

using Command = std::string (*)(PrinterSim&, std::istringstream&);

const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> t = {
        {"set", &setField},
        {"fault", &addFault},
        {"clear-faults", &clearFaults},
        {"frames", &countFrames},
        {"answered", &countAnswered},
        {"pages", &countPages},
    };
    return t;
}

}  // namespace

std::string SimControl::apply(PrinterSim& sim, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return "error: empty command";
    auto it = commands().find(word);
    if (it == commands().end()) return "error: unknown command " + word;
    return it->second(sim, in);
}

}  // namespace qvsim
