#pragma once
#include <cstdint>
#include <mutex>

class cQvPrinterService;
class WsProtocol;
namespace platform {
class PeriodicTimer;
}

// The end of the server on SIGINT or SIGTERM, bounded in time whatever runs, while the service
// loop goes on writing replies: no request, connection, beat or poll starts any more; a firmware
// update is ended by its own cancel (the transfer stops at the printer's next block request, not
// in the middle of a frame, and the update's client is told) rather than cut off; the page in
// hand finishes, or is stopped after the copy under way, and a job left with pages unprinted is
// reported to its client; then the work still running is waited for. Work that has not ended
// by the bound (a discovery probing silent ports, the stop of a page whose printer has fallen
// silent) is left running: run() says so, and the caller must then end the process without
// tearing down what that work uses.
class ServerShutdown {
public:
    static constexpr uint32_t kPageMs = 3000;   // real time from the start: the page in hand may finish
    static constexpr uint32_t kBoundMs = 8500;  // real time from the start: all work has ended
    static constexpr uint32_t kWriteMs = 500;   // then the last replies are written, and the clients closed

    ServerShutdown(cQvPrinterService& service, WsProtocol& protocol, platform::PeriodicTimer& pollTimer)
        : m_service(service), m_protocol(protocol), m_pollTimer(pollTimer) {}
    ServerShutdown(const ServerShutdown&) = delete;
    ServerShutdown& operator=(const ServerShutdown&) = delete;

    // Runs the sequence once; a second caller waits for it and gets the same outcome. True when
    // every thread that works on the printer library has ended. Any thread but the service
    // loop's (the loop writes the replies meanwhile).
    bool run();

private:
    bool sequence();

    cQvPrinterService& m_service;
    WsProtocol& m_protocol;
    platform::PeriodicTimer& m_pollTimer;
    std::once_flag m_once;
    bool m_ended = false;
};
