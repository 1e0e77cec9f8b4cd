// barcodePrinterPeer: a barcode printer on TCP, COM, LPT and USB ports for trying the barcode
// printer library by hand. Prints what arrives; answers from rules given on standard input.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/barcodePrinterPeer/BarcodePrinterPeer.h"

namespace {

void usage() {
    std::printf(
        "usage: barcodePrinterPeer [--tcp PORT] [--com N] [--lpt N] [--port-map FILE]\n"
        "                          [--usb MODEL --usb-sysfs DIR --usb-dev DIR]\n"
        "  --tcp PORT     listen on 127.0.0.1:PORT (0: any free port)\n"
        "  --com N        a terminal registered as COM<N> in the port map\n"
        "  --lpt N        a terminal registered as LPT<N> in the port map\n"
        "  --port-map F   the port map file (default: QV_PORT_MAP or ~/.config/qvPrinter/ports)\n"
        "  --usb MODEL    a terminal shown as the USB printer lp0 of MODEL in the two folders\n"
        "standard input takes control lines:\n"
        "  on TEXT => REPLY [| REPLY]...   REPLY: [@MS ]TEXT | [@MS ]burst N | [@MS ]close\n"
        "  silence TEXT | send N TEXT | hangup N | clear\n");
}

}  // namespace

// Collects the options, opens the ports in the order given and the USB printer last, then serves
// until SIGINT or SIGTERM. Returns 0 after a normal stop, 1 when an endpoint cannot be opened and
// 2 for wrong usage.
int main(int argc, char** argv) {
    bpeer::BarcodePrinterPeer peer;
    std::string portMap = std::getenv("QV_PORT_MAP") ? std::getenv("QV_PORT_MAP") : "";
    if (portMap.empty()) portMap = std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config/qvPrinter/ports";
    std::string usbModel, usbSysfs, usbDev;
    std::vector<std::pair<std::string, int>> ports;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Each option takes a value, so a last word without one ends here; this is also where
        // --help is recognised.
        if (i + 1 >= argc) {
            usage();
            return a == "--help" || a == "-h" ? 0 : 2;
        }
        std::string v = argv[++i];
        if (a == "--tcp" || a == "--com" || a == "--lpt") ports.push_back({a, std::atoi(v.c_str())});
        else if (a == "--port-map") portMap = v;
        else if (a == "--usb") usbModel = v;
        else if (a == "--usb-sysfs") usbSysfs = v;
        else if (a == "--usb-dev") usbDev = v;
        else {
            usage();
            return 2;
        }
    }
    // Opening waits until all options are read, so --port-map applies to every port wherever it
    // stands on the command line.
    for (const auto& [kind, n] : ports) {
        // Only the three kinds accepted above get into ports, so the last branch is --lpt.
        int e = kind == "--tcp" ? peer.listenTcp(static_cast<uint16_t>(n))
                : kind == "--com" ? peer.openCom(n, portMap)
                                  : peer.openLpt(n, portMap);
        if (e < 0) {
            std::fprintf(stderr, "barcodePrinterPeer: cannot open %s %d\n", kind.c_str(), n);
            return 1;
        }
        std::printf("endpoint %d: %s\n", e, peer.portName(e).c_str());
    }
    if (!usbModel.empty()) {
        if (usbSysfs.empty() || usbDev.empty()) {
            usage();
            return 2;
        }
        int e = peer.openUsb(usbSysfs, usbDev, usbModel);
        if (e < 0) {
            std::fprintf(stderr, "barcodePrinterPeer: cannot present the USB printer\n");
            return 1;
        }
        std::printf("endpoint %d: USB %s\n", e, usbModel.c_str());
    }
    // The parent process may have left these signals ignored; the default is restored before they
    // are blocked and waited for.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before peer.start(), because a thread inherits the mask of the one that creates it.
    // The signals then stay pending for sigtimedwait below instead of ending the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    peer.start();
    std::fflush(stdout);

    std::string pending;
    bool control = true;
    std::vector<size_t> told(16, 0);
    timespec tick{0, 50 * 1000 * 1000};
    // The wait is also the pace of the loop: it returns -1 after 50 ms without a signal, which
    // runs one more pass, and the signal's number when one came, which ends the loop.
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // A zero timeout takes only the input already there, so an idle console does not delay the
        // printing of received data.
        while (control && poll(&p, 1, 0) > 0) {
            char buf[512];
            ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            // The end of standard input stops only the control lines; the peer goes on answering
            // and printing until a signal comes.
            if (n <= 0) {
                control = false;
                break;
            }
            pending.append(buf, static_cast<size_t>(n));
            // A read can end in the middle of a line, so the rest stays in pending: "cle" followed
            // by "ar\n" is handled as one "clear".
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                std::string line = pending.substr(0, end);
                if (line == "clear") {
                    peer.clearRules();
                    peer.clearRecords();
                    std::printf("ok\n");
                } else if (line.rfind("hangup ", 0) == 0) {
                    peer.hangUp(std::atoi(line.c_str() + 7));
                    std::printf("ok\n");
                } else if (line.rfind("send ", 0) == 0) {
                    // The search starts after "send ": in "send 0 \x02A" the space at index 6 ends
                    // the endpoint number, and the two bytes 0x02 and 'A' are sent.
                    size_t space = line.find(' ', 5);
                    auto bytes = space == std::string::npos ? std::nullopt : bpeer::unescape(line.substr(space + 1));
                    if (bytes) peer.send(std::atoi(line.c_str() + 5), *bytes);
                    std::printf(bytes ? "ok\n" : "error: bad text\n");
                } else if (auto rule = bpeer::parseRule(line)) {
                    // Lines starting with "on " or "silence " get here; whatever parseRule()
                    // refuses is echoed as an error below.
                    peer.addRule(*rule);
                    std::printf("ok\n");
                } else {
                    std::printf("error: %s\n", line.c_str());
                }
            }
        }
        for (int e = 0; e < 16; ++e) {
            auto got = peer.received(e);
            for (; told[e] < got.size(); ++told[e])
                std::printf("recv %d +%llums %s\n", e, static_cast<unsigned long long>(got[told[e]].atMs),
                            bpeer::escape(got[told[e]].bytes).c_str());
        }
        // Output to a pipe or file is buffered in blocks, so without the flush a reading program
        // would see the answers late.
        std::fflush(stdout);
    }
    peer.stop();
    return 0;
}
