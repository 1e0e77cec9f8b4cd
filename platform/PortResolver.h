#pragma once
#include <optional>
#include <string>

namespace platform {

// Turns a COM port name ("COM7") into the device path that stands for it on this machine, as the
// port listing names them (the port map first, then USB serial devices; see PortList.h). A name
// that is already a device path ("/dev/ttyUSB0") is taken as it is. Nothing when the name is
// unknown. Any thread.
std::optional<std::string> resolveComPort(const std::string& comName);

// The device of a parallel port name ("LPT1"): its "LPT<n>" line in the port map (mapPath, or
// PortMap::defaultPath() when empty), else the kernel's /dev/lp<n-1>. A device path is taken as
// it is. Nothing for names that are no LPT name. Any thread.
std::optional<std::string> resolveLptPort(const std::string& lptName, const std::string& mapPath = {});

}  // namespace platform
