#pragma once
#include <string>
#include <vector>

#include "third/serial/Serial.h"

// The box's ports among the serial ports of the system, and the text the port list export returns.
namespace TagwellPorts {

// Names of the ports whose hardware id holds the box filter (case-sensitive), in listing order.
// Every port's hardware id is written on standard output, one a line.
std::vector<std::string> scanTagwellPorts(const std::vector<serial::PortInfo>& ports);

// {"0":"COM3","1":"COM7",}: each entry its index, a colon, the quoted name and a comma.
std::string TagwellPortMap(const std::vector<std::string>& names);

}  // namespace TagwellPorts
