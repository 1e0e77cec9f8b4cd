/*
 * Picks the box's ports out of a serial port listing by hardware id and renders their names as
 * indexed text; the port list export feeds the first step's result straight into the second.
 */
#include "rfid/TagwellPorts.h"

#include "platform/Console.h"
#include "rfid/Tagwell.h"

namespace TagwellPorts {

std::vector<std::string> scanTagwellPorts(const std::vector<serial::PortInfo>& ports) {
    std::vector<std::string> names;
    for (const serial::PortInfo& p : ports) {
        platform::Console::line(p.hardwareId);
        if (p.hardwareId.find(kTagwellBoxFilter) != std::string::npos) names.push_back(p.portName);
    }
    return names;
}

std::string TagwellPortMap(const std::vector<std::string>& names) {
    std::string text = "{";
    for (size_t i = 0; i < names.size(); ++i) text += "\"" + std::to_string(i) + "\":\"" + names[i] + "\",";
    return text + "}";
}

}  // namespace TagwellPorts
