/*
 * Fills the one process-wide ReaderBinding from a library chosen by name. load holds the lock that
 * call also takes, so no reader call can run while the function pointers change.
 */
#include "rfid/ReaderBinding.h"

#include "unit/bind/BindByName.h"
#include "unit/log/Log.h"

ReaderBinding& ReaderBinding::instance() {
    static ReaderBinding binding;
    return binding;
}

bool ReaderBinding::load(const std::string& libraryName) {
    std::lock_guard<std::mutex> lk(m_lock);
    // Cleared first, so that either failure below leaves call refusing to run.
    m_bound = false;
    // A new handle each time; dropping the old one does not release its library.
    m_library = std::make_unique<platform::DynamicLibrary>();
    if (!m_library->load(libraryName)) {
        QV_LOG_INFO << "load " << libraryName << " error:" << m_library->error();
        return false;
    }
    using qvbind::bindByName;
    const platform::DynamicLibrary& l = *m_library;
    ReaderSession& s = m_session;
    // The chain stops at the first missing name. Pointers after it keep their former values, but
    // m_bound is then false and call won't use them.
    m_bound = bindByName(l, "GetReaderInformation", s.GetReaderInformation) &&
              bindByName(l, "OpenComPort", s.OpenComPort, /*shownName=*/nullptr) &&
              bindByName(l, "SetPowerDbm", s.SetPowerDbm) && bindByName(l, "ReadCard_G2", s.ReadCard_G2) &&
              bindByName(l, "WriteCard_G2", s.WriteCard_G2) && bindByName(l, "Inventory_G2", s.Inventory_G2) &&
              bindByName(l, "CloseComPort", s.CloseComPort);
    return m_bound;
}

void ReaderBinding::logNotLoaded(const char* caller) {
    QV_LOG_INFO << caller << " error: reader library not loaded!";
}
