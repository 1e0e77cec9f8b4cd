#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The origins of the open connections and whether each is trusted with the requests that read
// files, flash firmware or write raw bytes to the printer, as judged at its handshake. The trusted list is the "TrustedOrigins"
// value under the server's registry key, read again at every handshake so that a change counts
// from the next connection on. Any thread.
class ClientOrigins {
public:
    static constexpr const char* kValueName = "TrustedOrigins";

    // Service thread, at the handshake: origin is empty when the handshake carried none.
    void add(void* connection, const std::optional<std::string>& origin);
    void remove(void* connection);
    // Whether the connection may make a trusted-only request. Connections that the transport
    // never registered are not trusted, except none at all (a caller inside the process). The
    // first refusal of a connection logs its origin.
    bool allows(void* connection);

    // The listed origins as the settings hold them now.
    static std::vector<std::string> listed();
    // Adds an origin (normal form, see OriginPolicy::normalize) to the settings; false when it
    // is not an origin or the settings cannot be written.
    static bool trust(const std::string& origin, std::string& normalForm);

private:
    struct Client {
        std::string origin;
        bool trusted = false;
        bool logged = false;
    };
    std::mutex m_lock;
    std::unordered_map<void*, Client> m_clients;
};
