/*
 * Stops the sources of new work first, then waits for the work under way, and last lets the
 * replies go out before the clients are closed.
 */
#include "server/ServerShutdown.h"

#include "platform/Clock.h"
#include "platform/PeriodicTimer.h"
#include "server/WsProtocol.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

bool ServerShutdown::run() {
    std::call_once(m_once, [this] { m_ended = sequence(); });
    return m_ended;
}

bool ServerShutdown::sequence() {
    const uint64_t start = platform::Clock::tickMs();
    QV_LOG_INFO << "qvPrinter shutting down";
    m_protocol.stopTaking();
    m_service.beginStopping();
    m_pollTimer.stop();
    if (!m_service.firmwareIdle || !m_service.frontpanelIdle) {
        QV_LOG_INFO << "shut-down: the running update is cancelled";
        if (m_service.sdk().cancleUpdateFirmware) m_service.sdk().cancleUpdateFirmware();
    }
    // The three waits share one bound counted from start: if the worker takes 8000 ms, requests
    // and polls together have 500 left. Separate results let the later waits run even when an
    // earlier one fails.
    const bool worker = m_service.printWorker.stopForShutdown(start + kPageMs, start + kBoundMs);
    const bool requests = m_protocol.waitQuiet(start + kBoundMs);
    const bool polls = m_service.poller.waitIdle(start + kBoundMs);
    // The last replies, then the close frames, in the one time given to the writing.
    const uint64_t written = platform::Clock::tickMs() + kWriteMs;
    m_protocol.waitWritten(written);
    m_protocol.closeAll(written);
    if (!(worker && requests && polls)) QV_LOG_ERROR << "shut-down: work still running after " << kBoundMs << " ms";
    return worker && requests && polls;
}
