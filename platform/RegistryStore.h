#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Per-user store for the few registry values the programs keep (such as "Software\Qv" "Version").
// One small text file under the user's configuration folder ($XDG_CONFIG_HOME or ~/.config,
// then "qvPrinter/registry"), or under the folder set with setFolder / QV_REGISTRY_DIR.
// Every write rewrites the file atomically (temporary file, then rename). Thread-safe within a
// process; blocks on file I/O.
class RegistryStore {
public:
    static bool setString(const std::string& key, const std::string& name, const std::string& value);
    static bool setDword(const std::string& key, const std::string& name, uint32_t value);
    static std::optional<std::string> getString(const std::string& key, const std::string& name);
    static std::optional<uint32_t> getDword(const std::string& key, const std::string& name);
    static bool remove(const std::string& key, const std::string& name);

    // Folder of the store; an empty text returns to the default.
    static void setFolder(const std::string& folder);
    static std::string filePath();
};

}  // namespace platform
