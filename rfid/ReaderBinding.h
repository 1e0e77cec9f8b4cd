#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "platform/DynamicLibrary.h"
#include "standins/UHFReader18/UHFReader18.h"

// The reader maker's library as this library uses it: its seven functions bound by name, and the
// session values every call passes (the reader's address and the open port's handle).
struct ReaderSession {
    decltype(&::GetReaderInformation) GetReaderInformation = nullptr;
    decltype(&::OpenComPort) OpenComPort = nullptr;
    decltype(&::SetPowerDbm) SetPowerDbm = nullptr;
    decltype(&::ReadCard_G2) ReadCard_G2 = nullptr;
    decltype(&::WriteCard_G2) WriteCard_G2 = nullptr;
    decltype(&::Inventory_G2) Inventory_G2 = nullptr;
    decltype(&::CloseComPort) CloseComPort = nullptr;

    unsigned char address = kUhfBroadcastAddress;  // the reader writes its own at open
    long portHandle = 0;
};

// The process-wide binding of the reader library. One lock serialises loading and every reader
// call: the print server serves each request on its own thread, and the reader keeps one session.
class ReaderBinding {
public:
    static constexpr const char* kLibraryName = "UHFReader18.dll";

    static ReaderBinding& instance();

    // Loads the library and binds the seven names in order. At the first missing one it writes
    // "get <name> API error!" on standard output (nothing for OpenComPort) and returns false; the
    // binding is then unusable until a later load succeeds. The library is never released.
    bool load(const std::string& libraryName = kLibraryName);

    // Runs op(session) under the lock and returns its result. Without a complete binding it writes
    // the log line "<caller> error: reader library not loaded!" and returns false; op never runs.
    template <class Op>
    bool call(const char* caller, Op&& op) {
        std::lock_guard<std::mutex> lk(m_lock);
        if (!m_bound) {
            logNotLoaded(caller);
            return false;
        }
        return op(m_session);
    }

private:
    static void logNotLoaded(const char* caller);

    std::mutex m_lock;
    std::unique_ptr<platform::DynamicLibrary> m_library;
    ReaderSession m_session;
    bool m_bound = false;
};
