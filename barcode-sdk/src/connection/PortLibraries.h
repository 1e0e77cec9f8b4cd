// The maker's two port libraries, loaded by name from the library folder and, failing that,
// through the system's search path; each connection holds its own reference.
#pragma once
#include "Sorvelink.h"
#include "VlxNetPortAPI.h"
#include "platform/DynamicLibrary.h"

namespace bsdk {

class NetPortLibrary {
public:
    // Code 4 (no line) when the library or one of its seven functions is missing.
    NetPortLibrary();
    ~NetPortLibrary();
    NetPortLibrary(const NetPortLibrary&) = delete;
    NetPortLibrary& operator=(const NetPortLibrary&) = delete;

    VlxGetPrintPortIPXFn GetPrintPortIPX = nullptr;
    VlxGetPrintPortUDPFn GetPrintPortUDP = nullptr;
    VlxOpenPortFn OpenPort = nullptr;
    VlxWritePortFn WritePort = nullptr;
    VlxReadPortFn ReadPort = nullptr;
    VlxClosePortFn ClosePort = nullptr;
    VlxNetGetPrinterIPFn NetGetPrinterIP = nullptr;

private:
    platform::DynamicLibrary m_library;
};

class SorvelinkLibrary {
public:
    // Code 4 (no line) when the library or one of its nine functions is missing.
    SorvelinkLibrary();
    ~SorvelinkLibrary();
    SorvelinkLibrary(const SorvelinkLibrary&) = delete;
    SorvelinkLibrary& operator=(const SorvelinkLibrary&) = delete;

    SvlEnumUSBPrinterFn EnumUSBPrinter = nullptr;
    SvlOpenUSBPrinterFn OpenUSBPrinter = nullptr;
    SvlSetTimeoutFn SetTimeout = nullptr;
    SvlWriteUSBPrinterFn WriteUSBPrinter = nullptr;
    SvlReadUSBPrinterForZplFn ReadUSBPrinterForZpl = nullptr;
    SvlGetPrnStatusFn GetPrnStatus = nullptr;
    SvlCloseUSBPrinterFn CloseUSBPrinter = nullptr;
    SvlSetSplitASBFn SetSplitASB = nullptr;
    SvlSetSinglePrnTimeoutFn SetSinglePrnTimeout = nullptr;

private:
    platform::DynamicLibrary m_library;
};

}  // namespace bsdk
