/*
 * Looks up one key in a named section of an INI-style text file and returns its value, or the
 * fallback, shortened to the caller's size. The file is loaded whole on each call and scanned from
 * the top, with a flag telling whether the current line lies in the wanted section. Names are
 * compared trimmed and without regard to case.
 */
#include "platform/ProfileString.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "platform/RegularFile.h"

namespace platform {
namespace {

constexpr int64_t kMaxFile = 1 << 20;

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One place of size stays free, as for a C string's end: size 5 keeps at most 4 characters, and
// size 0 gives an empty string.
std::string cut(std::string value, std::size_t size) {
    if (size == 0) return {};
    if (value.size() > size - 1) value.resize(size - 1);
    return value;
}

}  // namespace

std::string ProfileString::read(const std::string& path, const std::string& section, const std::string& key,
                                const std::string& fallback, std::size_t size) {
    std::vector<uint8_t> bytes;
    if (RegularFile::read(path, kMaxFile, bytes) != RegularFile::Result::Ok) return cut(fallback, size);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    const std::string wantSection = trim(section), wantKey = trim(key);
    bool inSection = false;
    for (std::string line; std::getline(in, line);) {
        line = trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            // A header without ']' also ends the current section, so the keys below it are skipped
            // until a matching header comes.
            inSection = close != std::string::npos && sameNoCase(trim(line.substr(1, close - 1)), wantSection);
            continue;
        }
        if (!inSection) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos || !sameNoCase(trim(line.substr(0, eq)), wantKey)) continue;
        std::string value = trim(line.substr(eq + 1));
        // Needs two characters, so a lone quote stays as it is; blanks inside the quotes survive,
        // because trimming came first.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return cut(value, size);
    }
    return cut(fallback, size);
}

}  // namespace platform
