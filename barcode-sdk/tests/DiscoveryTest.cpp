// Discovery of USB printers (a fake usbmisc class) and network printers (loopback listeners
// named in the printer list file); the connection's stored record stays as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "SdkRig.h"
#include "platform/Clock.h"

namespace bsdktest {
namespace {

std::string discover(Connection& c, unsigned int size, unsigned int* length, unsigned int* code) {
    std::vector<char> buf(size + 1, 0);
    *code = codeOf([&] { c.discoverDevice(buf.data(), size, length); });
    return buf.data();
}

std::string infoOf(Connection& c) {
    char text[256];
    unsigned int length = 0;
    c.getConnectionInfo(text, sizeof text, &length);
    return text;
}

TEST(Discovery, UsbPrintersFromTheClassFolder) {
    PeerRig rig;
    bpeer::BarcodePrinterPeer second;
    ASSERT_EQ(second.openUsb((rig.temp() / "usbmisc").string(), (rig.temp() / "dev").string(), "KRW-D420(GvrE)", 3), 0);
    tagPortInfo r = usbRecord("Someone Else");
    ConnectionUSB usb(&r.info.usb);
    unsigned int length = 0, code = 0;
    EXPECT_EQ(discover(usb, 256, &length, &code), "KRW-D816(GvrZ)@KRW-D420(GvrE)@");
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(length, std::strlen("KRW-D816(GvrZ)@KRW-D420(GvrE)@") + 1);
    EXPECT_EQ(infoOf(usb), "PortName:Someone Else");  // the record is left as it was
    discover(usb, 5, &length, &code);
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(length, std::strlen("KRW-D816(GvrZ)@KRW-D420(GvrE)@") + 1);
    EXPECT_EQ(codeOf([&] { usb.discoverDevice(nullptr, 5, &length); }), 2u);
    // Connecting by a discovered name.
    tagPortInfo found = usbRecord("KRW-D420(GvrE)");
    usb.connect(&found);
    EXPECT_TRUE(usb.isConnected());
}

TEST(Discovery, NoUsbPrinterIsCode12) {
    LibraryFolder folder;
    TempFolder empty;
    setenv("QV_USB_PRINTER_SYSFS", (empty.path() / "none").c_str(), 1);
    tagPortInfo r = usbRecord("X");
    ConnectionUSB usb(&r.info.usb);
    unsigned int length = 9, code = 0;
    discover(usb, 256, &length, &code);
    EXPECT_EQ(code, 12u);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(codeOf([&] { usb.connect(nullptr); }), 12u);
    unsetenv("QV_USB_PRINTER_SYSFS");
}

// A loopback port that nobody listens on (free a moment ago).
int deadPort() {
    bpeer::BarcodePrinterPeer gone;
    return gone.tcpPort(gone.listenTcp(0));
}

// The network printers the port library knows of: the lines of its printer list file, named
// for it while this lives.
class PrinterList {
public:
    explicit PrinterList(const std::string& lines) {
        write(lines);
        setenv("QV_NET_PRINTER_LIST", (m_dir.path() / "printers").c_str(), 1);
    }
    ~PrinterList() { unsetenv("QV_NET_PRINTER_LIST"); }
    void write(const std::string& lines) const { m_dir.write("printers", lines); }

private:
    TempFolder m_dir;
};

TEST(Discovery, NetworkPrintersFromLoopbackListeners) {
    LibraryFolder folder;
    bpeer::BarcodePrinterPeer peer;
    const int a = peer.listenTcp(0), b = peer.listenTcp(0);
    peer.start();
    const std::string pa = std::to_string(peer.tcpPort(a)), pb = std::to_string(peer.tcpPort(b));
    PrinterList lists("# loopback printers\n127.0.0.1:" + pa + "\n127.0.0.1:" + pb + "\n127.0.0.1:" + pa +
                      "\n127.0.0.1:" + std::to_string(deadPort()) + "\n");
    tagPortInfo r = netRecord("127.0.0.1", 9100);
    ConnectionNet net(&r.info.net);
    net.setDiscoverDeviceTimeout(300);
    unsigned int length = 0, code = 0;
    const std::string expected = "127.0.0.1:" + pa + "@127.0.0.1:" + pb + "@";
    const std::string list = discover(net, 512, &length, &code);
    EXPECT_EQ(code, 0u);
    // Every listener once, whatever the duplicates and the two modes; the dead entry skipped.
    EXPECT_EQ(list, expected);
    EXPECT_EQ(infoOf(net), "IP:127.0.0.1, Port:9100");

    discover(net, 10, &length, &code);
    EXPECT_EQ(code, 10u);
    EXPECT_EQ(length, expected.size() + 1);

    lists.write("127.0.0.1:1\n");
    discover(net, 512, &length, &code);
    EXPECT_EQ(code, 12u);
    EXPECT_EQ(length, 0u);
    unsetenv("QV_NET_PRINTER_LIST");
    discover(net, 512, &length, &code);
    EXPECT_EQ(code, 12u);
}

// A printer that starts answering while the discovery runs is found: the rounds go on until
// the discover time-out while none has answered.
TEST(Discovery, APrinterThatComesUpDuringTheDiscoveryIsFound) {
    LibraryFolder folder;
    const int port = deadPort();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    PrinterList lists(address + "\n");
    tagPortInfo r = netRecord("127.0.0.1", 9100);
    ConnectionNet net(&r.info.net);
    net.setDiscoverDeviceTimeout(10000);
    bpeer::BarcodePrinterPeer printer;
    std::thread comesUp([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the printer is switched on
        EXPECT_EQ(printer.listenTcp(static_cast<uint16_t>(port)), 0);
        printer.start();
    });
    unsigned int length = 0, code = 0;
    EXPECT_EQ(discover(net, 512, &length, &code), address + "@");
    EXPECT_EQ(code, 0u);
    comesUp.join();
    EXPECT_GE(printer.accepted(0), 1u);
}

// CPU time of the calling thread, where the discovery and the port library run.
double threadCpuMs() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// One network discovery, measured from outside: the listed printer counts who connects to it,
// the thread's CPU time what the discovery cost. A few probes and a little CPU, not thousands
// of connections and a busy thread for the whole discover time-out; once a printer answered,
// it ends after two rounds of both modes found no new one.
TEST(Discovery, NetworkDiscoveryProbesAFewTimesAndSleepsBetween) {
    LibraryFolder folder;
    bpeer::BarcodePrinterPeer peer;
    const int printer = peer.listenTcp(0);
    peer.start();
    const std::string address = "127.0.0.1:" + std::to_string(peer.tcpPort(printer));
    PrinterList lists(address + "\n");
    tagPortInfo r = netRecord("127.0.0.1", 9100);
    ConnectionNet net(&r.info.net);
    net.setDiscoverDeviceTimeout(10000);

    unsigned int length = 0, code = 0;
    double cpu = threadCpuMs();
    const uint64_t start = platform::Clock::tickMs();
    EXPECT_EQ(discover(net, 512, &length, &code), address + "@");
    const uint64_t took = platform::Clock::tickMs() - start;
    cpu = threadCpuMs() - cpu;
    EXPECT_EQ(code, 0u);
    EXPECT_GE(peer.accepted(printer), 1u);
    EXPECT_LE(peer.accepted(printer), 8u);
    EXPECT_LT(cpu, 300.0);
    EXPECT_LT(took, 8000u);  // no new printer in two rounds: done long before the time-out

    // No printer at all: code 12, as cheaply.
    lists.write("127.0.0.1:" + std::to_string(deadPort()) + "\n");
    net.setDiscoverDeviceTimeout(2000);
    cpu = threadCpuMs();
    discover(net, 512, &length, &code);
    cpu = threadCpuMs() - cpu;
    EXPECT_EQ(code, 12u);
    EXPECT_LT(cpu, 300.0);
}

}  // namespace
}  // namespace bsdktest
