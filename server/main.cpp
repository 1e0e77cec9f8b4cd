// The print server qvPrinter: start-up, service loop and ordered shut-down.
#include <libwebsockets.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Clock.h"
#include "platform/CrashReporter.h"
#include "platform/Memory.h"
#include "platform/PeriodicTimer.h"
#include "server/ClientOrigins.h"
#include "server/DispatchTable.h"
#include "server/LogCleanup.h"
#include "server/RequestDispatcher.h"
#include "server/ServerRegistry.h"
#include "server/ServerShutdown.h"
#include "server/ShutdownSignal.h"
#include "server/WsProtocol.h"
#include "server/WsServer.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

const char kVersion[] = "3.1.5-beta4";
const char kCrashPrefix[] = "RavuZozu_v1.0";
constexpr int kDefaultLogLevel = LLL_ERR | LLL_WARN | LLL_NOTICE | LLL_USER;
constexpr uint32_t kPollerIntervalMs = 500;

// The periodic timer whose task starts the pollers.
using cTimer = platform::PeriodicTimer;

// The objects live until the process ends: request and timer threads may still hold them.
struct Server {
    cQvPrinterService printService;
    RequestDispatcher dispatcher{printService, DispatchTable::rows()};
    WsProtocol protocol{printService, dispatcher};
    WsServer websocket{protocol};
    cTimer timer;
    ServerShutdown ending{printService, protocol, timer};
};
Server* g_server = nullptr;

// "--trust-origin ORIGIN": adds a web page origin to the trusted ones and exits.
int trustOrigin(const char* origin) {
    std::string normalForm;
    if (!ClientOrigins::trust(origin ? origin : "", normalForm)) {
        std::fprintf(stderr, "not an origin (scheme://host[:port] or null), or the settings cannot be written: %s\n",
                     origin ? origin : "");
        return 2;
    }
    std::printf("trusted origin: %s\n", normalForm.c_str());
    return 0;
}

}  // namespace

int main(int argc, const char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trust-origin") == 0) return trustOrigin(i + 1 < argc ? argv[i + 1] : nullptr);
    }
    platform::Clock::pinLocalZone();
    platform::Memory::keepFreedForReuse();
    ShutdownSignal::block();
    platform::CrashReporter::install(kCrashPrefix);
    LogCleanup(cQvPrinterService::kLogFolder).logCleanupThread();
    QV_LOG_INFO << kVersion;
    ServerRegistry::setRegistryValue("Version", kVersion);
    ServerRegistry::setRegistryValue("Idle", "0");

    g_server = new Server;
    Server& server = *g_server;
    // Drawing-board requests are served before the main dispatcher's checks (and after the RFID
    // box bridge), so they work without a selected printer.
    server.dispatcher.addBridge([&server](const std::string& request) {
        return server.printService.drawingBoardApi.dispatchDrawingApi(request);
    });
    if (!server.printService.initService()) {
        // The process's end takes the log down: no thread of ours may be left that can write to it.
        server.printService.printWorker.stop();
        return 0;
    }
    // The shut-down runs while the service loop still writes its replies, then ends the loop.
    // Started only once the server will serve (the signals stay blocked until then, so one that
    // came during start-up is taken now), so that no shut-down runs beside an ended start-up.
    ShutdownSignal::startWaiter([&server] {
        server.ending.run();
        server.websocket.stop();
    });

    const char* level = lws_cmdline_option(argc, argv, "-d");
    lws_set_log_level(level ? std::atoi(level) : kDefaultLogLevel, nullptr);
    const int port = WsServer::portFromEnvironment();
    lwsl_user("LWS minimal ws server | visit http://localhost:%d (-s = use TLS / https)\n", port);

    if (!server.websocket.create(port)) {
        lwsl_err("lws init failed\n");
        return 1;
    }
    server.timer.start(kPollerIntervalMs, [&server] { server.printService.startPollerThread(); });

    server.websocket.run();

    // Also when the loop ended on its own: then no reply of the shut-down reaches a client.
    if (!server.ending.run()) {
        // Work still runs in the library (a discovery probing silent ports): tearing the library
        // and the log down would pull them from under it. The process ends here as it stands.
        QV_LOG_INFO << "qvPrinter stopped, work still running left to the process's end";
        google::FlushLogFiles(google::GLOG_INFO);
        std::_Exit(0);
    }
    // The objects stay, but no thread of theirs may log while the process's end takes the log down.
    // (A signal during start-up ran the shut-down before the timer started.)
    server.timer.stop();
    server.printService.poller.waitIdle(platform::Clock::tickMs() + ServerShutdown::kWriteMs);
    server.protocol.shutdown();
    server.printService.printWorker.stop();
    server.printService.unloadPrinterSdk();
    server.websocket.destroy();
    QV_LOG_INFO << "qvPrinter stopped";
    return 0;
}
