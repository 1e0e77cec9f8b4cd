/*
 * Turns a COM or LPT name into a device path, passing through a name that already starts with '/'.
 */
#include "platform/PortResolver.h"

#include "platform/PortList.h"
#include "platform/PortMap.h"

namespace platform {

std::optional<std::string> resolveComPort(const std::string& comName) {
    if (!comName.empty() && comName[0] == '/') return comName;
    return PortList::devicePath(comName);
}

std::optional<std::string> resolveLptPort(const std::string& lptName, const std::string& mapPath) {
    if (!lptName.empty() && lptName[0] == '/') return lptName;
    auto number = PortMap::lptNumber(lptName);
    if (!number) return std::nullopt;
    const std::string want = "LPT" + std::to_string(*number);
    for (const auto& e : PortMap::read(mapPath.empty() ? PortMap::defaultPath() : mapPath))
        if (e.comName == want) return e.devicePath;
    // An unmapped LPT port falls back to the kernel's printer nodes, which count from 0: LPT1
    // gives /dev/lp0, whether or not it exists.
    return "/dev/lp" + std::to_string(*number - 1);
}

}  // namespace platform
