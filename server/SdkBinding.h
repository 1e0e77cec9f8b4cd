#pragma once
#include <string>

#include "platform/DynamicLibrary.h"
#include "server/SdkApi.h"

// Loads the printer library by name, binds its exports in a fixed order, and lets the library
// set up its image binding and its log; releases it at shut-down.
class SdkBinding {
public:
    static constexpr const char* kLibraryName = "qvPrinterSdk.dll";
    static constexpr const char* kLogFolder = "../log/";

    // True when the library is loaded, every name is bound and its set-up has run. Stops at the
    // first missing name with a console line naming it; the names bound so far stay set.
    bool loadPrinterSdk(const std::string& libraryName = kLibraryName);
    // Undoes the library's set-up and releases it; false (with a console line) when the release
    // fails.
    bool unloadPrinterSdk();
    const SdkApi& api() const { return m_api; }
    // How many exports are bound.
    static int exportCount();

private:
    template <class Fn>
    bool bind(const char* name, Fn& slot);

    platform::DynamicLibrary hSdk;  // the loaded library
    SdkApi m_api;
    bool m_setUp = false;  // initImage and initLog ran, so shut-down undoes them
};
