#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/barcodePrinterPeer/PeerScript.h"

namespace bpeer {

// One read of the peer: what arrived on an endpoint in one go, and when (ms since start()).
struct Received {
    int endpoint;
    uint64_t atMs;
    Bytes bytes;
};

// A printer's own answers beyond the script: a language profile sees every byte an endpoint
// receives and answers as that language's printer would. Called on the peer's thread.
class PeerProfile {
public:
    virtual ~PeerProfile() = default;
    // input holds the bytes received on the endpoint and not yet consumed; the profile removes
    // what it has understood and returns its answers.
    virtual std::vector<Reply> take(int endpoint, Bytes& input) = 0;
};

// A barcode printer on the other side of the library's ports, for tests: it listens on
// 127.0.0.1 (TCP), opens pseudo-terminals registered in a port map as COM<n> or LPT<n>, and
// presents one as a USB printer (a fake usbmisc class entry and device). It records every byte
// with its read boundaries and times, and answers from a script of rules (and a language
// profile, when one is set). All methods are thread-safe; a thread serves the endpoints between
// start() and stop().
class BarcodePrinterPeer {
public:
    enum Kind { Tcp, Com, Lpt, Usb };

    BarcodePrinterPeer();
    ~BarcodePrinterPeer();
    BarcodePrinterPeer(const BarcodePrinterPeer&) = delete;
    BarcodePrinterPeer& operator=(const BarcodePrinterPeer&) = delete;

    // Endpoints, added before start(); each returns its number (-1 on failure).
    // A listener on 127.0.0.1:port (0 picks a free port, see tcpPort).
    int listenTcp(uint16_t port = 0);
    // A pseudo-terminal registered as COM<number> or LPT<number> in the port map file.
    int openCom(int number, const std::string& portMap);
    int openLpt(int number, const std::string& portMap);
    // A pseudo-terminal shown as the USB printer lp<index> of model: <sysfs>/lp<index>/device/
    // ieee1284_id names it, <devDir>/lp<index> links to the terminal.
    int openUsb(const std::string& sysfsDir, const std::string& devDir, const std::string& model, int index = 0);

    bool start();
    void stop();

    uint16_t tcpPort(int endpoint) const;
    std::string portName(int endpoint) const;  // "COM5", "LPT2", the USB model, "127.0.0.1:port"

    void addRule(Rule rule);
    void clearRules();
    void setProfile(std::shared_ptr<PeerProfile> profile);
    // Writes bytes at once, unasked.
    void send(int endpoint, const Bytes& bytes);
    // Closes the endpoint's connection (the terminal's master side, or the TCP client) now.
    void hangUp(int endpoint);
    // Reads nothing more on the endpoint (its input then fills up), until resumed.
    void setReading(int endpoint, bool reading);

    // Connections accepted on a TCP endpoint since start (a printer counts who knocks).
    size_t accepted(int endpoint) const;
    std::vector<Received> received(int endpoint) const;
    Bytes bytes(int endpoint) const;
    // True once count bytes arrived on the endpoint within timeoutMs.
    bool waitForBytes(int endpoint, size_t count, int timeoutMs) const;
    // True once the endpoint's input contains text within timeoutMs.
    bool waitForText(int endpoint, const Bytes& text, int timeoutMs) const;
    // True once everything written to the endpoint waits at the host's end, within timeoutMs: a
    // terminal's host side holds every byte of the last send (while the host reads nothing), a
    // TCP host has taken every byte. For tests that need unasked bytes to be there whole before
    // the host asks.
    bool waitForHostInput(int endpoint, int timeoutMs) const;
    // True once the host has read everything waiting at its end of a terminal endpoint, within
    // timeoutMs (false for TCP endpoints). After waitForHostInput: for tests that must know a read
    // has taken what was there before they write more.
    bool waitForHostDrained(int endpoint, int timeoutMs) const;
    // True once a look at every endpoint the peer reads, begun after the call, found nothing
    // waiting (no byte, no connection to accept), within timeoutMs: all the host wrote before the
    // call is recorded and its profile has taken it. For tests that count what came, or that
    // nothing came, after a call that ends without an answer. Blocking; not on the peer's thread.
    bool waitQuiet(int timeoutMs) const;
    void clearRecords();

private:
    struct Endpoint;
    struct Pending {
        uint64_t atMs;
        int endpoint;
        Reply reply;
    };
    void run();
    void onInput(int index, const Bytes& bytes);
    void schedule(int endpoint, const std::vector<Reply>& replies);
    void perform(const Pending& p);
    void writeTo(Endpoint& e, const Bytes& bytes);
    void closeClient(Endpoint& e);
    uint64_t nowMs() const;
    int addPty(Kind kind, const std::string& name);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<std::unique_ptr<Endpoint>> m_endpoints;
    std::vector<Rule> m_rules;
    std::shared_ptr<PeerProfile> m_profile;
    std::deque<Pending> m_pending;
    std::vector<Received> m_received;
    std::vector<std::string> m_cleanup;  // port map lines and files to remove at stop
    std::string m_portMap;
    uint64_t m_startMs = 0;
    uint64_t m_looks = 0;          // looks at the endpoints begun so far
    uint64_t m_emptyLook = 0;      // the last of them that found nothing waiting
    mutable int m_quietWaits = 0;  // waitQuiet calls waiting: the peer looks without pausing
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace bpeer
