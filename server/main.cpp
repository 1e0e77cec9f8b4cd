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
constexpr uint32_t kRequestDrainMs = 6000;  // the longest request (an update) settles in 5 s

// The periodic timer whose task starts the pollers.
using cTimer = platform::PeriodicTimer;

// The objects live until the process ends: request and timer threads may still hold them.
struct Server {
    cQvPrinterService printService;
    RequestDispatcher dispatcher{printService, DispatchTable::rows()};
    WsProtocol protocol{printService, dispatcher};
    WsServer websocket{protocol};
    cTimer timer;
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
    ShutdownSignal::startWaiter([&server] { server.websocket.stop(); });

    if (!server.printService.initService()) return 0;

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

    server.protocol.shutdown(kRequestDrainMs);
    // The objects stay, but no thread of theirs may log while the process's end takes the log down.
    server.printService.printWorker.stop();
    server.printService.unloadPrinterSdk();
    server.websocket.destroy();
    server.timer.stop();
    QV_LOG_INFO << "qvPrinter stopped";
    return 0;
}
