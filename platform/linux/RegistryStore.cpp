/*
 * Keeps typed values, addressed by key and name, in one text file that serves as the whole store.
 * Reads load the file into a table and look the pair up; changes load it, alter the table and
 * write it back complete. Nothing is cached between calls, and g_lock is held through each such
 * cycle. The helpers ending in Locked rely on their caller holding it, since the mutex is not
 * recursive.
 */
#include "platform/RegistryStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace platform {
namespace {

// One line per value: key TAB name TAB type TAB value, with TAB, LF and backslash escaped.
struct Entry {
    char type;  // 's' text, 'd' 32-bit number
    std::string value;
};
using Table = std::map<std::pair<std::string, std::string>, Entry>;

std::mutex g_lock;
// Guarded by g_lock; empty means that the environment decides.
std::string g_folder;

// A raw TAB or LF would split a field or a line in the file. Backslash is doubled so that unescape
// can tell a real one from an escape.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char n = s[++i];
        // Any other escaped character stands for itself, which also turns a doubled backslash back
        // into one.
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return out;
}

// The first non-empty source wins: setFolder, QV_REGISTRY_DIR, XDG_CONFIG_HOME, then HOME; a
// variable set to an empty string counts as unset.
std::string folderLocked() {
    if (!g_folder.empty()) return g_folder;
    if (const char* d = std::getenv("QV_REGISTRY_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/qvPrinter";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/qvPrinter";
}

// Creates each level in turn: for "/a/b" it tries "/a/", then "/a/b/". Levels that exist are
// accepted, and new ones are open to the owner alone.
bool makeDirs(const std::string& path) {
    std::string cur;
    std::stringstream ss(path);
    std::string part;
    if (!path.empty() && path[0] == '/') cur = "/";
    while (std::getline(ss, part, '/')) {
        if (part.empty()) continue;
        cur += part + "/";
        if (mkdir(cur.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// A file that does not exist yet gives an empty table, so the first put can start from it. If a
// pair occurs twice, the later line wins.
Table readLocked(const std::string& file) {
    Table t;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::string f[4];
        size_t start = 0;
        int i = 0;
        for (; i < 3; ++i) {
            size_t tab = line.find('\t', start);
            if (tab == std::string::npos) break;
            f[i] = line.substr(start, tab - start);
            start = tab + 1;
        }
        if (i != 3 || f[2].size() != 1) continue;  // damaged line: skip it
        f[3] = line.substr(start);
        // Unescaping comes after the split, so an escaped TAB cannot be taken for a separator.
        t[{unescape(f[0]), unescape(f[1])}] = Entry{f[2][0], unescape(f[3])};
    }
    return t;
}

bool writeLocked(const std::string& folder, const std::string& file, const Table& t) {
    if (!makeDirs(folder)) return false;
    // Written beside the target, so the rename stays within one file system and replaces the old
    // file in one step.
    std::string tmp = file + ".tmp." + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        if (!out) return false;
        for (const auto& [k, e] : t)
            out << escape(k.first) << '\t' << escape(k.second) << '\t' << e.type << '\t' << escape(e.value) << '\n';
        // Flushed before the test, so that a failed write of buffered data shows up while the old
        // file is still in place.
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// The lock spans read, change and write; otherwise two threads could each start from the same
// table and one change would be lost.
bool put(const std::string& key, const std::string& name, Entry e) {
    std::lock_guard<std::mutex> lk(g_lock);
    const std::string folder = folderLocked();
    const std::string file = folder + "/registry";
    Table t = readLocked(file);
    t[{key, name}] = std::move(e);
    return writeLocked(folder, file, t);
}

std::optional<Entry> get(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lk(g_lock);
    Table t = readLocked(folderLocked() + "/registry");
    auto it = t.find({key, name});
    if (it == t.end()) return std::nullopt;
    return it->second;
}

}  // namespace

bool RegistryStore::setString(const std::string& key, const std::string& name, const std::string& value) {
    return put(key, name, Entry{'s', value});
}

bool RegistryStore::setDword(const std::string& key, const std::string& name, uint32_t value) {
    return put(key, name, Entry{'d', std::to_string(value)});
}

std::optional<std::string> RegistryStore::getString(const std::string& key, const std::string& name) {
    auto e = get(key, name);
    // A number is not converted to text: a value of the other type reads as absent.
    if (!e || e->type != 's') return std::nullopt;
    return e->value;
}

std::optional<uint32_t> RegistryStore::getDword(const std::string& key, const std::string& name) {
    auto e = get(key, name);
    if (!e || e->type != 'd') return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(e->value.c_str(), nullptr, 10));
}

// False means either that the pair was absent, which leaves the file untouched, or that writing
// failed.
bool RegistryStore::remove(const std::string& key, const std::string& name) {
    std::lock_guard<std::mutex> lk(g_lock);
    const std::string folder = folderLocked();
    const std::string file = folder + "/registry";
    Table t = readLocked(file);
    if (t.erase({key, name}) == 0) return false;
    return writeLocked(folder, file, t);
}

// Affects later calls only; values already stored elsewhere are not moved.
void RegistryStore::setFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lk(g_lock);
    g_folder = folder;
}

std::string RegistryStore::filePath() {
    std::lock_guard<std::mutex> lk(g_lock);
    return folderLocked() + "/registry";
}

}  // namespace platform
