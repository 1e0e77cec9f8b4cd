/*
 * Loads the two port libraries and fills the public function pointers through which the
 * connections call them. Each constructor loads its library first and then binds function by
 * function; the first failure raises code 4, so a constructed object has all its pointers set.
 */
#include "connection/PortLibraries.h"

#include "core/LibraryFolder.h"
#include "core/SdkLog.h"

namespace bsdk {
namespace {

void load(platform::DynamicLibrary& library, const char* name) {
    // The library folder is tried first, so a copy there wins over one on the system path.
    if (!library.load(libraryFolder() + name) && !library.loadFromSystemPath(name)) raise(4);
}

template <class Fn>
void bindTo(platform::DynamicLibrary& library, Fn& fn, const char* name) {
    fn = library.function<Fn>(name);
    if (!fn) {
        // When a constructor throws, the destructor of its class does not run, so the library is
        // released here.
        library.unload();
        raise(4);
    }
}

}  // namespace

NetPortLibrary::NetPortLibrary() {
    load(m_library, "VlxNetPortAPI.DLL");
    bindTo(m_library, GetPrintPortIPX, "GetPrintPortIPX");
    bindTo(m_library, GetPrintPortUDP, "GetPrintPortUDP");
    bindTo(m_library, OpenPort, "OpenPort");
    bindTo(m_library, WritePort, "WritePort");
    bindTo(m_library, ReadPort, "ReadPort");
    bindTo(m_library, ClosePort, "ClosePort");
    bindTo(m_library, NetGetPrinterIP, "NetGetPrinterIP");
}

NetPortLibrary::~NetPortLibrary() { m_library.unload(); }

SorvelinkLibrary::SorvelinkLibrary() {
    load(m_library, "Sorvelink.DLL");
    bindTo(m_library, EnumUSBPrinter, "EnumUSBPrinter");
    bindTo(m_library, OpenUSBPrinter, "OpenUSBPrinter");
    bindTo(m_library, SetTimeout, "SetTimeout");
    bindTo(m_library, WriteUSBPrinter, "WriteUSBPrinter");
    bindTo(m_library, ReadUSBPrinterForZpl, "ReadUSBPrinterForZpl");
    bindTo(m_library, GetPrnStatus, "GetPrnStatus");
    bindTo(m_library, CloseUSBPrinter, "CloseUSBPrinter");
    bindTo(m_library, SetSplitASB, "SetSplitASB");
    bindTo(m_library, SetSinglePrnTimeout, "SetSinglePrnTimeout");
}

// The function pointers are invalid from here on, so handles must be closed earlier.
SorvelinkLibrary::~SorvelinkLibrary() { m_library.unload(); }

}  // namespace bsdk
