#include "rfid/ReaderBinding.h"

#include "platform/Console.h"
#include "unit/log/Log.h"

ReaderBinding& ReaderBinding::instance() {
    static ReaderBinding binding;
    return binding;
}

template <class Fn>
bool ReaderBinding::bind(const char* name, Fn& slot, bool quiet) {
    slot = m_library->function<Fn>(name);
    if (slot) return true;
    if (!quiet) platform::Console::line(std::string("get ") + name + " API error!");
    return false;
}

bool ReaderBinding::load(const std::string& libraryName) {
    std::lock_guard<std::mutex> lk(m_lock);
    m_bound = false;
    // A new handle each time; dropping the old one does not release its library.
    m_library = std::make_unique<platform::DynamicLibrary>();
    if (!m_library->load(libraryName)) {
        QV_LOG_INFO << "load " << libraryName << " error:" << m_library->error();
        return false;
    }
    ReaderSession& s = m_session;
    m_bound = bind("GetReaderInformation", s.GetReaderInformation) &&
              bind("OpenComPort", s.OpenComPort, /*quiet=*/true) && bind("SetPowerDbm", s.SetPowerDbm) &&
              bind("ReadCard_G2", s.ReadCard_G2) && bind("WriteCard_G2", s.WriteCard_G2) &&
              bind("Inventory_G2", s.Inventory_G2) && bind("CloseComPort", s.CloseComPort);
    return m_bound;
}

void ReaderBinding::logNotLoaded(const char* caller) {
    QV_LOG_INFO << caller << " error: reader library not loaded!";
}
