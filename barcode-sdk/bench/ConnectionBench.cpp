// 16 MiB through each kind of connection to the barcode printer peer, beside a bare write loop on
// the same kind of descriptor: what the library's pieces of 1024 bytes cost.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "ValdricSDKForBarcodePrinter.h"
#include "platform/PortMap.h"
#include "tools/barcodePrinterPeer/BarcodePrinterPeer.h"

namespace fs = std::filesystem;

namespace {

// 16 << 20 is 16,777,216 bytes, which makes 16,384 pieces of 1024 per iteration.
constexpr size_t kBytes = 16 << 20;

// The surroundings that both benchmarks share: a temporary folder, the environment variables that
// point the library into it, and a running peer with one port of each kind. The int members are
// the peer's handles for those ports; -1 means not opened yet.
struct Rig {
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("bsdk-bench-" + std::to_string(getpid()));
    bpeer::BarcodePrinterPeer peer;
    int com = -1, lpt = -1, usb = -1, tcp = -1;
    std::string bin = std::getenv("QV_BIN_DIR") ? std::getenv("QV_BIN_DIR") : "../bin";

    Rig() {
        fs::create_directories(dir);
        for (const char* lib : {"libVlxNetPortAPI.so", "libSorvelink.so"})
            fs::create_symlink(fs::path(bin) / lib, dir / lib);
        const std::string map = (dir / "ports").string();
        // Set before any connection is opened, and to the same path that openCom and openLpt are
        // given below, so that library and peer meet in one port map. setenv copies its value, so
        // the local string may go.
        setenv("QV_PORT_MAP", map.c_str(), 1);
        setenv("QV_BARCODE_SDK_DIR", dir.c_str(), 1);  // the test build's library folder
        setenv("QV_USB_PRINTER_SYSFS", (dir / "usbmisc").c_str(), 1);
        setenv("QV_USB_PRINTER_DEV", (dir / "dev").c_str(), 1);
        com = peer.openCom(201, map);
        lpt = peer.openLpt(9, map);
        usb = peer.openUsb((dir / "usbmisc").string(), (dir / "dev").string(), "BENCH");
        // No fixed port number is asked for; open() and the bare socket look up the real one with
        // tcpPort.
        tcp = peer.listenTcp(0);
        peer.start();
    }
    // The peer stops first, so that it no longer runs when the folder with its ports is removed.
    ~Rig() {
        peer.stop();
        fs::remove_all(dir);
    }
    // The bytes received so far are dropped: only throughput matters here.
    void forget() { peer.clearRecords(); }
};

// Built at the first call and kept until the process exits, so every benchmark run uses the same
// peer and folder.
Rig& rig() {
    static Rig r;
    return r;
}

const std::string& payload() {
    static std::string p(kBytes, 'Z');
    return p;
}

// Fills one port record, builds the matching connection from its info part, then connects with the
// whole record. The names must match what Rig opened: COM201, LPT9 and BENCH. Any kind other than
// 0, 1 or 2 means the network.
std::unique_ptr<Connection> open(int kind) {
    Rig& r = rig();
    tagPortInfo rec{};
    std::unique_ptr<Connection> c;
    if (kind == 0) {
        rec.portType = PORT_TYPE_COM;
        rec.info.com = {sizeof(tagPortInfoCOM), "COM201", 115200, 8, 0, 0, 0};
        c = std::make_unique<ConnectionCOM>(&rec.info.com);
    } else if (kind == 1) {
        rec.portType = PORT_TYPE_LPT;
        rec.info.lpt = {sizeof(tagPortInfoLPT), "LPT9"};
        c = std::make_unique<ConnectionLPT>(&rec.info.lpt);
    } else if (kind == 2) {
        rec.portType = PORT_TYPE_USB;
        rec.info.usb.size = sizeof(tagPortInfoUSBClass);
        std::strcpy(rec.info.usb.printerName, "BENCH");
        c = std::make_unique<ConnectionUSB>(&rec.info.usb);
    } else {
        rec.portType = PORT_TYPE_NET;
        rec.info.net.size = sizeof(tagPortInfoNet);
        std::strcpy(rec.info.net.ip, "127.0.0.1");
        rec.info.net.port = r.peer.tcpPort(r.tcp);
        c = std::make_unique<ConnectionNet>(&rec.info.net);
    }
    c->connect(&rec);
    c->setWriteTimeout(10000);
    return c;
}

void BM_ConnectionWrite(benchmark::State& state) {
    auto c = open(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        unsigned int written = 0;
        c->write(reinterpret_cast<const unsigned char*>(payload().data()), kBytes, &written);
        // Runs inside the timed loop, as in BM_BareWrite, so both figures carry its cost. Without
        // it the peer's records would pile up by 16 MiB per iteration.
        rig().forget();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_ConnectionWrite)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->ArgName("COM0_LPT1_USB2_NET3")->Unit(benchmark::kMillisecond);

// The same bytes with plain writes on a terminal of the peer (kind 0) or a TCP socket (kind 3).
void BM_BareWrite(benchmark::State& state) {
    Rig& r = rig();
    int fd = -1;
    if (state.range(0) == 0) {
        // Takes the first entry of the port map, relying on openCom having run before openLpt in
        // Rig. O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
        fd = ::open(platform::PortMap::read((r.dir / "ports").string())[0].devicePath.c_str(), O_RDWR | O_NOCTTY);
    } else {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(r.peer.tcpPort(r.tcp));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    for (auto _ : state) {
        size_t done = 0;
        // A write may accept only part of the bytes: if the first takes 65,536, the next starts
        // there with 16,711,680 left. An error or a zero result ends the pass early.
        while (done < kBytes) {
            ssize_t n = ::write(fd, payload().data() + done, kBytes - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        r.forget();
    }
    ::close(fd);
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytes);
}
BENCHMARK(BM_BareWrite)->Arg(0)->Arg(3)->ArgName("PTY0_TCP3")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
