#pragma once
#include <string>

#include "platform/DynamicLibrary.h"
#include "src/control/qvPrinterSdk.h"

// The built printer library, loaded by its Windows name from the output folder as the server
// loads it, with every export bound by name.
class SdkLibrary {
public:
    SdkLibrary();
    template <class Fn>
    Fn* fn(const char* name) {
        return reinterpret_cast<Fn*>(m_lib.symbol(name));
    }
    const PrintLastError& lastError() { return *fn<decltype(::getPrintLastError)>("getPrintLastError")(); }
    std::string lastText() {
        const char* t = lastError().text;
        return t ? t : "<null>";
    }
    platform::DynamicLibrary& library() { return m_lib; }
    // getAllPrinters' and getConnectPrinter's texts (freed again), "null" when there is none.
    std::string printerList();
    std::string connectedPrinter();

private:
    platform::DynamicLibrary m_lib;
};

#define SDK_FN(lib, name) (lib).fn<decltype(::name)>(#name)
