#pragma once
#include <string>

// The server's values under the user's "Software\Qv" key ("Version", "Idle").
class ServerRegistry {
public:
    static constexpr const char* kKey = "Software\\Qv";
    // Writes a text value; a value the store refuses is skipped (logged, not reported).
    static void setRegistryValue(const std::string& name, const std::string& value);
};
