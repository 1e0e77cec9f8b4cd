#include "SdkLibrary.h"

#include <cstdlib>
#include <stdexcept>

SdkLibrary::SdkLibrary() {
    const char* dir = std::getenv("QV_BIN_DIR");
    std::string name = std::string(dir ? dir : ".") + "/qvPrinterSdk.dll";
    if (!m_lib.load(name)) throw std::runtime_error("cannot load " + name + ": " + m_lib.error());
}
