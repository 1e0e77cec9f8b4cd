/*
 * Writes text values under the server's registry key, and logs the name of one that fails.
 */
#include "server/ServerRegistry.h"

#include "platform/RegistryStore.h"
#include "unit/log/Log.h"

void ServerRegistry::setRegistryValue(const std::string& name, const std::string& value) {
    if (!platform::RegistryStore::setString(kKey, name, value)) {
        QV_LOG_ERROR << "registry value " << name << " not written";
    }
}
