/*
 * Reads and changes the port map, a text file with one port per line: name, device path, friendly
 * name and hardware id, separated by tabs. Reading goes through parse(), which logs and skips a
 * bad line and keeps the rest. Changes go through rewrite(), which takes a lock, copies the lines
 * it is not replacing, and puts the new file in place with a rename. Names are compared in the
 * form portName() gives, so upper and lower case mean the same port.
 */
#include "platform/PortMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "unit/log/Log.h"

namespace platform {
namespace {

constexpr int kMaxCom = 256;  // the highest COM number Windows hands out
constexpr int kMaxLpt = 9;

std::vector<std::string> splitTabs(const std::string& s) {
    // Starts with one empty field, so even an empty line has an index 0 to read; two tabs in a row
    // give an empty field between them.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == '\t')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

bool isBlankOrComment(const std::string& s) {
    size_t i = s.find_first_not_of(" \t");
    return i == std::string::npos || s[i] == '#';
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as empty, which lets the first put() start a new map.
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps two writers (a simulator starting while another stops) from losing each other's line.
class FileLock {
public:
    // The lock sits on a file of its own because rewrite() replaces the map by rename, and a lock
    // on the old map would not hold back a writer that opens the new one.
    explicit FileLock(const std::string& path) : m_fd(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~FileLock() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd;
};

// Rewrites the file without the lines of comName, then appends extra (may be empty).
bool rewrite(const std::string& path, const std::string& comName, const std::string& extra) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Taken before the read and held past the rename, so that no other writer's change falls
    // between the two.
    FileLock lock(path);
    std::istringstream in(readAll(path));
    std::string kept, line;
    auto want = PortMap::portName(comName);
    while (std::getline(in, line)) {
        std::string first = splitTabs(line)[0];
        // Comments, blank lines and lines without a valid port name are kept as they are. A line
        // for com3 is dropped when COM3 is rewritten.
        if (!isBlankOrComment(line) && want && PortMap::portName(first) == want) continue;
        kept += line + "\n";
    }
    kept += extra;
    // Written beside the map so that the rename stays on one file system and readers see either
    // the old file or the new one. The process id keeps two processes from sharing a temporary
    // file.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << kept;
        // Flushed and checked before the rename, so a full disk leaves the old map in place.
        if (!out.flush()) return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string PortMap::defaultPath() {
    // QV_PORT_MAP names the file itself, the other variables only a folder above it. An empty
    // variable counts as unset.
    if (const char* m = std::getenv("QV_PORT_MAP"); m && *m) return m;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/qvPrinter/ports";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/qvPrinter/ports";
}

namespace {

// "<PREFIX><n>" in any case, n from 1 to max without a leading zero.
std::optional<int> prefixedNumber(const std::string& name, const char* prefix, int max) {
    // Three letters of prefix and one to three digits, so n cannot overflow below.
    if (name.size() < 4 || name.size() > 6) return std::nullopt;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return std::nullopt;
    if (name[3] == '0') return std::nullopt;
    int n = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
        // For COM12, n becomes 1 and then 12.
        n = n * 10 + (name[i] - '0');
    }
    if (n < 1 || n > max) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> PortMap::comNumber(const std::string& name) { return prefixedNumber(name, "COM", kMaxCom); }

std::optional<int> PortMap::lptNumber(const std::string& name) { return prefixedNumber(name, "LPT", kMaxLpt); }

std::optional<std::string> PortMap::portName(const std::string& name) {
    if (auto n = comNumber(name)) return "COM" + std::to_string(*n);
    if (auto n = lptNumber(name)) return "LPT" + std::to_string(*n);
    return std::nullopt;
}

std::vector<PortEntry> PortMap::parse(const std::string& text, const std::string& origin) {
    std::vector<PortEntry> out;
    std::set<std::string> names;
    std::set<std::string> paths;
    std::istringstream in(text);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // Accepts files saved with Windows line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (isBlankOrComment(line)) continue;
        auto fields = splitTabs(line);
        auto bad = [&](const char* why) {
            QV_LOG_ERROR << "port map " << origin << ":" << lineNo << ": " << why << ", line skipped";
        };
        if (fields.size() < 2 || fields.size() > 4) {
            bad("expected COM<n>, device path, friendly name and hardware id separated by tabs");
            continue;
        }
        auto name = portName(fields[0]);
        if (!name) {
            bad("not a port name (COM1 to COM256, LPT1 to LPT9)");
            continue;
        }
        if (fields[1].empty() || fields[1][0] != '/') {
            bad("the device path is not absolute");
            continue;
        }
        // The first line for a port or a device wins, and later ones are skipped.
        if (!names.insert(*name).second) {
            bad("port name mapped twice");
            continue;
        }
        if (!paths.insert(fields[1]).second) {
            bad("device mapped twice");
            continue;
        }
        // The friendly name and the hardware id may be left out and are then empty.
        fields.resize(4);
        out.push_back({*name, fields[1], fields[2], fields[3]});
    }
    return out;
}

std::vector<PortEntry> PortMap::read(const std::string& path) { return parse(readAll(path), path); }

std::string PortMap::line(const PortEntry& e) {
    return e.comName + "\t" + e.devicePath + "\t" + e.friendlyName + "\t" + e.hardwareId + "\n";
}

bool PortMap::put(const std::string& path, const PortEntry& entry) {
    // parse() would skip a line with such a name, so it is not written at all.
    if (!portName(entry.comName)) return false;
    return rewrite(path, entry.comName, line(entry));
}

bool PortMap::remove(const std::string& path, const std::string& comName) {
    // Nothing to remove, and no empty map or folder is made on the way.
    if (!std::filesystem::exists(path)) return true;
    return rewrite(path, comName, "");
}

}  // namespace platform
