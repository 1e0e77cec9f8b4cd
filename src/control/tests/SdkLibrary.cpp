/*
 * Loads the printer library from QV_BIN_DIR, or the current directory when that is unset, and
 * turns the texts its exports hand out into strings.
 */
#include "SdkLibrary.h"

#include <cstdlib>
#include <stdexcept>

SdkLibrary::SdkLibrary() {
    const char* dir = std::getenv("QV_BIN_DIR");
    std::string name = std::string(dir ? dir : ".") + "/qvPrinterSdk.dll";
    if (!m_lib.load(name)) throw std::runtime_error("cannot load " + name + ": " + m_lib.error());
}

namespace {

// Copies before freeing; a null text is passed to freeData too.
std::string taken(SdkLibrary& lib, char* text) {
    std::string s = text ? text : "null";
    SDK_FN(lib, freeData)(text);
    return s;
}

}  // namespace

std::string SdkLibrary::printerList() { return taken(*this, SDK_FN(*this, getAllPrinters)()); }
std::string SdkLibrary::connectedPrinter() { return taken(*this, SDK_FN(*this, getConnectPrinter)()); }
