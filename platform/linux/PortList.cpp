/*
 * Lists the COM ports of the machine: first those the user's port map names, then the USB serial
 * devices found in the tty class folder that the map leaves out. Each unmapped device gets the
 * lowest free COM number, remembered in m_numbers under its device path so that it stays the same
 * between scans. The static calls share one PortList for that reason, and m_lock guards the
 * numbers during a scan. Looking up a name runs a full scan, so the answer follows devices that
 * come and go.
 */
#include "platform/PortList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "unit/log/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// sysfs places the USB device at most a few folders above the tty's device link
// (ttyUSB: port -> interface -> device; ttyACM: interface -> device).
constexpr int kMaxParentLevels = 6;

struct UsbTty {
    std::string name;  // "ttyUSB0"
    std::string friendlyName;
    std::string hardwareId;
};

// A file that cannot be read gives an empty string, which hex4() then turns into no id.
std::string readLine(const fs::path& file) {
    std::ifstream in(file);
    std::string s;
    std::getline(in, s);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

// A sysfs id such as "1a86" as the four upper-case hex digits of a Windows id, or empty.
std::string hex4(const std::string& s) {
    if (s.size() != 4 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return {};
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool isUsbSerialName(const std::string& name) {
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        std::string p(prefix);
        // At least one digit must follow the prefix, and nothing else: ttyUSB0 passes, ttyUSB and
        // ttyUSB0a do not.
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0 &&
            std::all_of(name.begin() + p.size(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            return true;
    }
    return false;
}

// ttyUSB2 before ttyUSB10.
bool naturalLess(const std::string& a, const std::string& b) {
    auto split = [](const std::string& s) {
        size_t i = s.find_first_of("0123456789");
        // ttyUSB10 splits into "ttyUSB" and 10, so names are ordered by prefix first and then by
        // number.
        return std::make_pair(s.substr(0, i), i == std::string::npos ? 0UL : std::stoul(s.substr(i)));
    };
    return split(a) < split(b);
}

UsbTty describe(const fs::path& ttyDir, const std::string& name) {
    UsbTty t{name, {}, {}};
    std::error_code ec;
    // The link is resolved first, so that parent_path() climbs the real device tree and not the
    // tty class folder.
    fs::path p = fs::canonical(ttyDir / name / "device", ec);
    for (int level = 0; !ec && level < kMaxParentLevels && p.has_relative_path(); ++level, p = p.parent_path()) {
        if (!fs::exists(p / "idVendor", ec) || !fs::exists(p / "idProduct", ec)) continue;
        std::string vid = hex4(readLine(p / "idVendor"));
        std::string pid = hex4(readLine(p / "idProduct"));
        // These files belong to the nearest USB device. Climbing further after a bad id could
        // reach the hub above it and report the hub's ids.
        if (vid.empty() || pid.empty()) break;
        t.hardwareId = "USB\\VID_" + vid + "&PID_" + pid;
        // The ids 1a86 and 7523 with bcdDevice 0264 give USB\VID_1A86&PID_7523&REV_0264; without a
        // readable revision the last part is left out.
        if (std::string rev = hex4(readLine(p / "bcdDevice")); !rev.empty()) t.hardwareId += "&REV_" + rev;
        t.friendlyName = readLine(p / "product");
        break;
    }
    if (t.friendlyName.empty()) t.friendlyName = "USB Serial Device";
    return t;
}

std::vector<UsbTty> scanUsbTtys(const std::string& ttyDir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(ttyDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (isUsbSerialName(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), naturalLess);
    std::vector<UsbTty> out;
    for (const auto& n : names) out.push_back(describe(ttyDir, n));
    return out;
}

// Two spellings of one device (a by-id link and the node) count as the same device.
std::string samePathKey(const std::string& path) {
    std::error_code ec;
    fs::path c = fs::canonical(path, ec);
    return ec ? path : c.string();
}

}  // namespace

PortList::PortList(std::string ttyClassDir, std::string mapPath)
    : m_ttyDir(std::move(ttyClassDir)), m_mapPath(std::move(mapPath)) {}

// Call with m_lock held and with COM entries only, since each name's number is read without a
// check. If the map has COM1 and COM3, the first new device gets COM2 and the next COM4.
int PortList::numberFor(const std::string& devicePath, const std::vector<PortEntry>& mapped) {
    std::set<int> taken;
    for (const auto& m : mapped) taken.insert(*PortMap::comNumber(m.comName));
    auto it = m_numbers.find(devicePath);
    if (it != m_numbers.end()) {
        if (!taken.count(it->second)) return it->second;
        // The user pinned this number to another device meanwhile: the map wins the name.
        QV_LOG_INFO << "COM" << it->second << " is now mapped to another device, " << devicePath
                    << " gets a new number";
        m_numbers.erase(it);
    }
    // Numbers given earlier stay taken even when their device is gone, so a device plugged in
    // again under the same path gets its old number back unless the map has claimed it.
    for (const auto& [path, n] : m_numbers) taken.insert(n);
    int n = 1;
    while (taken.count(n)) ++n;
    m_numbers[devicePath] = n;
    return n;
}

std::vector<PortEntry> PortList::entries() {
    std::vector<PortEntry> out = PortMap::read(m_mapPath.empty() ? PortMap::defaultPath() : m_mapPath);
    // Parallel ports share the map file but are no COM ports.
    std::erase_if(out, [](const PortEntry& e) { return !PortMap::comNumber(e.comName); });
    std::set<std::string> mappedDevices;
    for (const auto& m : out) mappedDevices.insert(samePathKey(m.devicePath));

    std::lock_guard<std::mutex> guard(m_lock);
    // numberFor() checks against the map's ports alone, so it gets a copy made before out grows.
    std::vector<PortEntry> mapped = out;
    for (const auto& tty : scanUsbTtys(m_ttyDir)) {
        std::string dev = "/dev/" + tty.name;
        if (mappedDevices.count(samePathKey(dev))) continue;
        std::string com = "COM" + std::to_string(numberFor(dev, mapped));
        out.push_back({com, dev, tty.friendlyName + " (" + com + ")", tty.hardwareId});
    }
    return out;
}

std::optional<std::string> PortList::pathOf(const std::string& comName) {
    auto want = PortMap::comNumber(comName);
    if (!want) return std::nullopt;
    for (const auto& e : entries())
        if (PortMap::comNumber(e.comName) == want) return e.devicePath;
    return std::nullopt;
}

namespace {
PortList& systemList() {
    // Kept for the life of the process, because a new list would forget the numbers already given
    // out.
    static PortList list;
    return list;
}
}  // namespace

std::vector<PortEntry> PortList::list() { return systemList().entries(); }

std::optional<std::string> PortList::devicePath(const std::string& comName) { return systemList().pathOf(comName); }

}  // namespace platform
