/*
 * Judges a connection's origin once, at its handshake, against the list in the registry, and keeps
 * the verdict under the connection's pointer until it is removed. A changed list therefore leaves
 * the connections already open as they were judged. The lock guards the map only; the static list
 * functions take none.
 */
#include "server/ClientOrigins.h"

#include <algorithm>

#include "platform/RegistryStore.h"
#include "server/OriginPolicy.h"
#include "server/ServerRegistry.h"
#include "unit/log/Log.h"

std::vector<std::string> ClientOrigins::listed() {
    const std::optional<std::string> value = platform::RegistryStore::getString(ServerRegistry::kKey, kValueName);
    return value ? OriginPolicy::parseList(*value) : std::vector<std::string>{};
}

bool ClientOrigins::trust(const std::string& origin, std::string& normalForm) {
    const std::optional<std::string> form = OriginPolicy::normalize(origin);
    if (!form) return false;
    normalForm = *form;
    std::vector<std::string> list = listed();
    // An origin already listed is a success without a registry write; a new one is appended and
    // the whole list stored again, one origin per line.
    if (std::find(list.begin(), list.end(), *form) != list.end()) return true;
    list.push_back(*form);
    std::string value;
    for (const std::string& o : list) value += o + "\n";
    return platform::RegistryStore::setString(ServerRegistry::kKey, kValueName, value);
}

void ClientOrigins::add(void* connection, const std::optional<std::string>& origin) {
    Client client;
    client.origin = origin ? *origin : "";
    // Kept for the log: a control character of a foreign page must not start a line of its own.
    for (char& ch : client.origin)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    // Judged on the origin as received, not on the cleaned copy kept for the log, and before the
    // lock, so that the registry read holds up no other connection.
    client.trusted = OriginPolicy::isTrusted(origin, listed());
    std::lock_guard<std::mutex> lk(m_lock);
    m_clients[connection] = std::move(client);
}

void ClientOrigins::remove(void* connection) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_clients.erase(connection);
}

bool ClientOrigins::allows(void* connection) {
    if (!connection) return true;
    std::lock_guard<std::mutex> lk(m_lock);
    auto it = m_clients.find(connection);
    if (it == m_clients.end()) return false;
    Client& c = it->second;
    if (!c.trusted && !c.logged) {
        c.logged = true;
        QV_LOG_ERROR << "origin not trusted for reading files or updating firmware: \"" << c.origin << "\"";
    }
    return c.trusted;
}
