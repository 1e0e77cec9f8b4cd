#pragma once
#include <optional>
#include <string>

namespace platform {

// Turns a COM port name ("COM7") into the device path that stands for it on this machine.
// The names come from the port map whose path is in the QV_PORT_MAP environment variable: one
// port a line, "COM<n><TAB>/dev/path<TAB>friendly name<TAB>hardware id"; lines starting with '#'
// and malformed lines are skipped. A name that is already a device path ("/dev/ttyUSB0") is
// taken as it is. Nothing when the name is unknown. Any thread.
std::optional<std::string> resolveComPort(const std::string& comName);

}  // namespace platform
