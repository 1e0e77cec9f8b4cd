#include "platform/PortResolver.h"

#include "platform/PortList.h"

namespace platform {

std::optional<std::string> resolveComPort(const std::string& comName) {
    if (!comName.empty() && comName[0] == '/') return comName;
    return PortList::devicePath(comName);
}

}  // namespace platform
