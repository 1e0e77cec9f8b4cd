#pragma once
#include <cstddef>
#include <string>

namespace platform {

// Reads one value of an INI settings file, as the Windows profile-string call does: section and
// key names match in any case, blanks around names and values are trimmed, lines starting with
// ';' are comments, a value in matching quotes loses them, and the value (or the fallback when
// the file, section or key is missing) is cut to size - 1 characters. The file is read anew on
// every call (at most 1 MiB; a larger or unreadable file counts as missing). Any thread.
class ProfileString {
public:
    static std::string read(const std::string& path, const std::string& section, const std::string& key,
                            const std::string& fallback, std::size_t size = 256);
};

}  // namespace platform
