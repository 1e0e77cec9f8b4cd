/*
 * Builds the surroundings a connection test needs: unique temporary folders, port records, and a
 * peer with a COM, LPT, USB and TCP endpoint. PeerRig points environment variables at paths in its
 * temporary folder, opens the endpoints there and starts the peer; record() then describes an
 * endpoint and connect() opens a connection to it. The variables belong to the whole process and
 * are unset, not restored, at the end, so rigs must not overlap within one process.
 */
#include "SdkRig.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace bsdktest {

std::string binDir() {
    const char* dir = std::getenv("QV_BIN_DIR");
    return dir && *dir ? dir : "../bin";
}

TempFolder::TempFolder() {
    // The process id keeps parallel programs apart and the counter keeps folders of one test
    // apart. A parameterised test name such as "Prints/0" becomes "Prints_0", since a slash would
    // start a subfolder.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? info->name() : "x";
    for (char& c : name)
        if (c == '/') c = '_';
    m_path = fs::temp_directory_path() /
             ("bsdk-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + name);
    // A process id can come round again, so leftovers under the same name are cleared first.
    fs::remove_all(m_path);
    fs::create_directories(m_path);
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    fs::remove_all(m_path, ec);
}

void TempFolder::write(const std::string& name, const std::string& text) const {
    std::ofstream(m_path / name, std::ios::binary) << text;
}

LibraryFolder::LibraryFolder(bool withPortLibraries) {
    if (withPortLibraries) {
        for (const char* lib : {"libVlxNetPortAPI.so", "libSorvelink.so"})
            fs::create_symlink(fs::path(binDir()) / lib, m_dir.path() / lib);
    }
    setenv("QV_BARCODE_SDK_DIR", m_dir.path().c_str(), 1);
}

// The body runs before m_dir is destroyed, so the variable is gone before the folder it names.
LibraryFolder::~LibraryFolder() { unsetenv("QV_BARCODE_SDK_DIR"); }

// The record starts zeroed and at most size - 1 characters are copied, so a name that is too long
// is cut but stays terminated. The other record makers rely on the same.
tagPortInfo comRecord(const std::string& name, uint32_t baud) {
    tagPortInfo r{};
    r.portType = PORT_TYPE_COM;
    r.info.com = {.size = sizeof(tagPortInfoCOM), .portName = {}, .baudRate = baud, .dataBits = 8, .stopBits = 0,
                  .parity = 0, .flowControl = 0};
    std::strncpy(r.info.com.portName, name.c_str(), sizeof r.info.com.portName - 1);
    return r;
}

tagPortInfo lptRecord(const std::string& name) {
    tagPortInfo r{};
    r.portType = PORT_TYPE_LPT;
    r.info.lpt.size = sizeof(tagPortInfoLPT);
    std::strncpy(r.info.lpt.portName, name.c_str(), sizeof r.info.lpt.portName - 1);
    return r;
}

tagPortInfo usbRecord(const std::string& name) {
    tagPortInfo r{};
    r.portType = PORT_TYPE_USB;
    r.info.usb.size = sizeof(tagPortInfoUSBClass);
    std::strncpy(r.info.usb.printerName, name.c_str(), sizeof r.info.usb.printerName - 1);
    return r;
}

tagPortInfo netRecord(const std::string& ip, uint32_t port, uint32_t type) {
    tagPortInfo r{};
    r.portType = type;
    r.info.net.size = sizeof(tagPortInfoNet);
    std::strncpy(r.info.net.ip, ip.c_str(), sizeof r.info.net.ip - 1);
    r.info.net.port = port;
    return r;
}

PeerRig::PeerRig() : m_peer(std::make_unique<bpeer::BarcodePrinterPeer>()) {
    const std::string map = (m_temp.path() / "ports").string();
    setenv("QV_PORT_MAP", map.c_str(), 1);
    setenv("QV_USB_PRINTER_SYSFS", (m_temp.path() / "usbmisc").c_str(), 1);
    setenv("QV_USB_PRINTER_DEV", (m_temp.path() / "dev").c_str(), 1);
    // Numbers of this process only, so that parallel test programs never share a name.
    m_comNumber = 10 + getpid() % 200;
    // Gives LPT1 to LPT9: process id 4321 leaves remainder 1, hence LPT2.
    m_lptNumber = 1 + getpid() % 9;
    // The order of these four calls matters: the peer's returned numbers must equal kCom to kTcp,
    // which record() and the tests use to address an endpoint.
    EXPECT_EQ(m_peer->openCom(m_comNumber, map), kCom);
    EXPECT_EQ(m_peer->openLpt(m_lptNumber, map), kLpt);
    EXPECT_EQ(m_peer->openUsb((m_temp.path() / "usbmisc").string(), (m_temp.path() / "dev").string(), kUsbModel), kUsb);
    EXPECT_EQ(m_peer->listenTcp(0), kTcp);
    m_peer->start();
}

PeerRig::~PeerRig() {
    // The peer goes first, while its folders and the variables still exist.
    m_peer.reset();
    unsetenv("QV_PORT_MAP");
    unsetenv("QV_USB_PRINTER_SYSFS");
    unsetenv("QV_USB_PRINTER_DEV");
}

tagPortInfo PeerRig::record(int kind) const {
    switch (kind) {
    case kCom: return comRecord("COM" + std::to_string(m_comNumber));
    case kLpt: return lptRecord("LPT" + std::to_string(m_lptNumber));
    case kUsb: return usbRecord(kUsbModel);
    // The peer listened on port 0, so the port actually in use has to be asked for. Any kind
    // outside the first three ends up here.
    default: return netRecord("127.0.0.1", m_peer->tcpPort(kTcp));
    }
}

// kind indexes the table unchecked and must be 0 to 3.
const char* PeerRig::kindName(int kind) {
    static const char* const kNames[] = {"COM", "LPT", "USB", "NET"};
    return kNames[kind];
}

std::unique_ptr<Connection> PeerRig::connect(int kind, unsigned int readTimeoutMs) {
    tagPortInfo r = record(kind);
    std::unique_ptr<Connection> c;
    switch (kind) {
    case kCom: c = std::make_unique<ConnectionCOM>(&r.info.com); break;
    case kLpt: c = std::make_unique<ConnectionLPT>(&r.info.lpt); break;
    case kUsb: c = std::make_unique<ConnectionUSB>(&r.info.usb); break;
    default: c = std::make_unique<ConnectionNet>(&r.info.net); break;
    }
    // The unique_ptr already owns the connection, so it is freed if connect() throws.
    c->connect(&r);
    if (readTimeoutMs != kOwnReadTimeout) c->setReadTimeout(readTimeoutMs);
    return c;
}

}  // namespace bsdktest
