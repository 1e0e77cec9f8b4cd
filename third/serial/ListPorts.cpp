/*
 * Turns the platform's port list into PortInfo records, keeping its order and moving the strings
 * across.
 */
#include "platform/PortList.h"
#include "third/serial/Serial.h"

namespace serial {

std::vector<PortInfo> listPorts() {
    std::vector<PortInfo> out;
    for (auto& e : platform::PortList::list())
        out.push_back({std::move(e.comName), std::move(e.friendlyName), std::move(e.hardwareId)});
    return out;
}

}  // namespace serial
