#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One COM port as the system knows it: the Windows-style name, the device file behind it,
// and the two texts the device listing reports for it.
struct PortEntry {
    std::string comName;       // "COM7"
    std::string devicePath;    // "/dev/ttyUSB0", "/dev/pts/3"
    std::string friendlyName;  // "USB-SERIAL CH340 (COM7)"
    std::string hardwareId;    // "USB\VID_1A86&PID_7523"

    bool operator==(const PortEntry&) const = default;
};

// The port map file: users pin COM names to device files with it, and the printer simulator
// attaches its pseudo-terminals through it. One line per port:
//   COM<n> TAB /dev/path TAB friendly name TAB hardware id
// Parallel ports are pinned the same way with "LPT<n>" names; the COM listing skips them.
// The last two fields may be left out. '#' comments and blank lines are ignored; a bad line is
// skipped with a log line, and so is a second line for a COM name or a device already mapped.
class PortMap {
public:
    // QV_PORT_MAP, else $XDG_CONFIG_HOME/qvPrinter/ports, else ~/.config/qvPrinter/ports.
    static std::string defaultPath();
    // origin names the source in the log lines ("<file>:<line>: ...").
    static std::vector<PortEntry> parse(const std::string& text, const std::string& origin);
    // A missing file is an empty map.
    static std::vector<PortEntry> read(const std::string& path);
    // Adds the entry, replacing every line of the same COM name; other lines stay as they are.
    // The file and its folder are created when missing. False when it cannot be written.
    static bool put(const std::string& path, const PortEntry& entry);
    // Removes the lines of the COM name. False when the file cannot be rewritten.
    static bool remove(const std::string& path, const std::string& comName);
    // "COM7" (any case) -> 7; nothing for names that are not COM1..COM256.
    static std::optional<int> comNumber(const std::string& name);
    // "LPT2" (any case) -> 2; nothing for names that are not LPT1..LPT9.
    static std::optional<int> lptNumber(const std::string& name);
    // The upper-case form of a COM or LPT name ("com7" -> "COM7"); nothing for other names.
    static std::optional<std::string> portName(const std::string& name);
    static std::string line(const PortEntry& entry);
};

}  // namespace platform
