// A test's own corner of the machine: a temporary folder that stands in for the library folder
// (QV_BARCODE_SDK_DIR of the test build: "Config.ini" and links to the port libraries), a port map, a fake USB
// printer class, and a barcode printer peer behind the four port kinds.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ValdricSDKForBarcodePrinter.h"
#include "tools/barcodePrinterPeer/BarcodePrinterPeer.h"

namespace bsdktest {

namespace fs = std::filesystem;

// The folder of the built libraries (build/bin).
std::string binDir();

// Runs f, expecting an ExceptionSDK pointer; returns its code (0 when nothing was thrown) and
// deletes the exception.
template <class F>
unsigned int codeOf(F&& f) {
    try {
        f();
    } catch (ExceptionSDK* e) {
        unsigned int code = e->GetErrorCode();
        delete e;
        return code;
    }
    return 0;
}

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const fs::path& path() const { return m_path; }
    void write(const std::string& name, const std::string& text) const;

private:
    fs::path m_path;
};

// The library folder of a test: links to the stand-in port libraries (unless bare), and an
// optional Config.ini. Sets QV_BARCODE_SDK_DIR while it lives.
class LibraryFolder {
public:
    explicit LibraryFolder(bool withPortLibraries = true);
    ~LibraryFolder();
    void config(const std::string& text) const { m_dir.write("Config.ini", text); }
    const fs::path& path() const { return m_dir.path(); }

private:
    TempFolder m_dir;
};

tagPortInfo comRecord(const std::string& name, uint32_t baud = 115200);
tagPortInfo lptRecord(const std::string& name);
tagPortInfo usbRecord(const std::string& name);
tagPortInfo netRecord(const std::string& ip, uint32_t port, uint32_t type = PORT_TYPE_NET);

// The peer with one endpoint of each kind, the library folder and the environment that makes
// the library find them (port map, USB class folders).
class PeerRig {
public:
    static constexpr int kCom = 0, kLpt = 1, kUsb = 2, kTcp = 3;
    static constexpr const char* kUsbModel = "KRW-D816(GvrZ)";

    PeerRig();
    ~PeerRig();

    bpeer::BarcodePrinterPeer& peer() { return *m_peer; }
    LibraryFolder& folder() { return m_folder; }
    const fs::path& temp() const { return m_temp.path(); }
    // The port record of one endpoint kind (kCom ... kTcp).
    tagPortInfo record(int kind) const;
    // A new connection of that kind, connected, with a short read time-out; kOwnReadTimeout
    // leaves the connection's own (the 90 s it starts with).
    static constexpr unsigned int kOwnReadTimeout = 0;
    std::unique_ptr<Connection> connect(int kind, unsigned int readTimeoutMs = 1000);
    static const char* kindName(int kind);

private:
    TempFolder m_temp;
    LibraryFolder m_folder;
    std::unique_ptr<bpeer::BarcodePrinterPeer> m_peer;
    int m_comNumber = 0;
    int m_lptNumber = 0;
};

}  // namespace bsdktest
