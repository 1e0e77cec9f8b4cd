#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/PortMap.h"

namespace platform {

// The machine's COM ports, as the Windows device listing gave them: the entries of the port map
// file first, then the USB serial devices of the tty class in sysfs (ttyUSB*, ttyACM*), whose
// hardware id is built from the USB parent like a Windows one ("USB\VID_1A86&PID_7523&REV_0264")
// so that filters written for Windows ids work unchanged. A device that the map already names is
// not listed twice. Devices get COM numbers in the order they are first seen, and keep them for
// the life of the process.
class PortList {
public:
    static constexpr const char* kSysTtyDir = "/sys/class/tty";

    // ttyClassDir: the sysfs tty class folder (tests pass a fake tree); mapPath: the port map
    // file, or empty for PortMap::defaultPath() read at every listing.
    explicit PortList(std::string ttyClassDir = kSysTtyDir, std::string mapPath = {});

    std::vector<PortEntry> entries();
    std::optional<std::string> pathOf(const std::string& comName);

    // The process-wide listing behind serial::listPorts and the serial port's name lookup.
    static std::vector<PortEntry> list();
    static std::optional<std::string> devicePath(const std::string& comName);

private:
    int numberFor(const std::string& devicePath, const std::vector<PortEntry>& mapped);

    std::string m_ttyDir;
    std::string m_mapPath;
    std::mutex m_lock;
    std::map<std::string, int> m_numbers;  // device path -> COM number, kept once given
};

}  // namespace platform
