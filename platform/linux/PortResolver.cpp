#include "platform/PortResolver.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {

bool isComName(const std::string& s) {
    if (s.size() < 4 || s.compare(0, 3, "COM") != 0) return false;
    for (size_t i = 3; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> resolveComPort(const std::string& comName) {
    if (!comName.empty() && comName[0] == '/') return comName;
    const char* mapPath = std::getenv("QV_PORT_MAP");
    if (!mapPath || !*mapPath || !isComName(comName)) return std::nullopt;
    std::ifstream in(mapPath);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, path;
        if (!std::getline(fields, name, '\t') || !std::getline(fields, path, '\t')) continue;
        if (!isComName(name) || path.empty() || path[0] != '/') continue;
        if (name == comName) return path;
    }
    return std::nullopt;
}

}  // namespace platform
