#include "tools/qvPrinterSim/SimProfile.h"

namespace qvsim {
namespace {

SimProfile make(const char* model, uint8_t type, std::optional<uint8_t> sub) {
    SimProfile p;
    p.model = model;
    p.deviceType = type;
    p.subType = sub;
    return p;
}

// Printers by model name and the device type (and sub-type) they report; the protocol
// generation is 1 unless changed (--protocol).
const std::vector<SimProfile>& table() {
    static const std::vector<SimProfile> t = {
        make("K6T", 1, std::nullopt), make("V9", 1, 1),    make("K40", 3, std::nullopt),
        make("R7", 4, 0),             make("R7T", 4, 1),   make("K52", 8, std::nullopt),
        make("K52U", 8, 2),           make("W615", 8, 3),  make("W615U", 8, 4),
        make("K805", 11, 0),
    };
    return t;
}

}  // namespace

std::optional<SimProfile> SimProfile::find(const std::string& model) {
    for (const auto& p : table())
        if (p.model == model) return p;
    return std::nullopt;
}

std::vector<std::string> SimProfile::models() {
    std::vector<std::string> out;
    for (const auto& p : table()) out.push_back(p.model);
    return out;
}

}  // namespace qvsim
