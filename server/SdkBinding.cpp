/*
 * Fills the table of printer library functions that api() hands out, and pairs the library's
 * set-up with its undoing. The export list macro drives both the binding and the count, so the two
 * cannot drift apart.
 */
#include "server/SdkBinding.h"

#include <cerrno>
#include <cstring>

#include "platform/Console.h"
#include "unit/bind/BindByName.h"
#include "unit/log/Log.h"

template <class Fn>
bool SdkBinding::bind(const char* name, Fn& slot) {
    // The historical wording of this one message is kept: clients' support scripts look for it.
    const char* shown = std::strcmp(name, "getProtocolVersion") == 0 ? "getProtocalVersion" : name;
    return qvbind::bindByName(hSdk, name, slot, shown);
}

bool SdkBinding::loadPrinterSdk(const std::string& libraryName) {
    // Cleared so that the number printed on failure is not left over from an earlier call.
    errno = 0;
    if (!hSdk.load(libraryName)) {
        const int number = errno;
        platform::Console::line("init qvPrinterSdk.dll error:" + std::to_string(number));
        QV_LOG_ERROR << "load " << libraryName << ":" << hSdk.error();
        return false;
    }
#define QV_SDK_BIND(name) \
    if (!bind(#name, m_api.name)) return false;
    QV_SDK_BOUND_EXPORTS(QV_SDK_BIND)
#undef QV_SDK_BIND
    m_api.initImage();
    m_api.initLog(kLogFolder);
    m_setUp = true;
    return true;
}

bool SdkBinding::unloadPrinterSdk() {
    // After a load that stopped at a missing name these two pointers may still be null, so only a
    // completed set-up is undone.
    if (m_setUp) {
        m_api.uninitImage();
        m_api.unInitLog();
        m_setUp = false;
    }
    if (!hSdk.unload()) {
        platform::Console::line("unload qvPrinterSdk.dll error\xEF\xBC\x81");
        return false;
    }
    return true;
}

int SdkBinding::exportCount() {
    int n = 0;
#define QV_SDK_COUNT(name) ++n;
    QV_SDK_BOUND_EXPORTS(QV_SDK_COUNT)
#undef QV_SDK_COUNT
    return n;
}
