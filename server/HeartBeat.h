#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "server/ReplySink.h"

class cQvPrinterService;

// The server's own watch on the printer: compares the printer list and the printer's status
// report with what it saw before and tells the client about changes ("printStatus" and the four
// status-change callbacks). The transport's timer decides when a beat is due (check, on the
// service thread); the beat itself talks to the printer and runs off the service thread.
class HeartBeat {
public:
    static constexpr uint32_t kIntervalMs = 2000;

    enum class Tick {
        Busy,     // a request is dispatched, the printer is claimed or a page prints: no beat
        Waiting,  // idle, but the last beat was less than the interval ago
        Beat,     // the heartbeat ran
    };
    // One timer tick of the transport (service thread, never blocks): Beat when the printer is
    // idle and the interval (through the clock's time scale) has passed since the last beat; the
    // caller then runs beat().
    Tick check(cQvPrinterService& s, uint64_t nowMs);

    // Off the service thread, beside the requests; waits for no request (its status read is
    // skipped while one holds the selection).
    void beat(cQvPrinterService& s, ReplySink sink, void* connection);

    // What the last beats saw. The list starts as "null" so the first beat reconnects and
    // reports the list; the statuses start at -1 (unknown) and fall back to it while no printer
    // is attached, so the first report after a (re)connection sends all four that the printer has.
    std::string lastPrinterList() const;
    int lastCoverStatus = -1;
    int lastPowerLevel = -1;
    int lastPaperStatus = -1;
    int lastRfidStatus = -1;

private:
    // No request dispatched, the printer not claimed, no page printing (a job may be open
    // between pages).
    static bool idle(const cQvPrinterService& s);
    // Idle, and no job open (between pages, or paused): the printer may be switched or closed.
    static bool mayChangePrinter(const cQvPrinterService& s);
    // The automatic connection, left alone when the printer got busy meanwhile.
    static void reconnect(cQvPrinterService& s);
    // Steps on the printer list; false when the beat ends there.
    bool checkPrinterList(cQvPrinterService& s, ReplySink sink, void* connection);
    // Reads the status while the printer is idle and nobody holds the selection, which it holds
    // alone meanwhile: claims, requests and switches wait (blocks for one status export, and the
    // close of a printer that failed it). Sends a notice for each changed value.
    void checkStatus(cQvPrinterService& s, ReplySink sink, void* connection);

    uint64_t lastBeatTime = 0;  // 0: never
    mutable std::mutex m_lock;  // the list text is also read by tests from other threads
    std::string m_lastPrinterList = "null";
};
