#include "service/Watchdog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/Console.h"
#include "platform/DynamicLibrary.h"
#include "platform/InstanceLock.h"
#include "platform/PeriodicTimer.h"
#include "platform/Process.h"
#include "platform/ServiceDispatcher.h"
#include "platform/ServiceManager.h"
#include "service/ServiceLog.h"

namespace {

using platform::ServiceDispatcher;
using platform::ServiceManager;

constexpr const char* kServiceName = "qvPrinterService";
constexpr const char* kServerName = "qvPrinter";
constexpr const char* kDescription = "Keeps the qvPrinter label print server running";
constexpr uint32_t kWatchIntervalMs = 2000;
constexpr int kTerminateGraceMs = 3000;

platform::InstanceLock g_instance;

std::string errorText(int error) { return std::generic_category().message(error); }

// The server program kept running: "qvPrinter" beside this program. QV_WATCHDOG_SERVER names
// another file of this folder (tests, so that they never meet a real server on the machine).
std::string serverName() {
    const char* name = std::getenv("QV_WATCHDOG_SERVER");
    if (!name || !*name || std::strchr(name, '/')) return kServerName;
    return name;
}
std::mutex g_watchLock;
std::condition_variable g_watchEnd;
bool g_stopWatching = false;
std::thread g_watcher;

// The watcher runs until the service has ended; main joins it before the process exits.
void stopWatcher() {
    {
        std::lock_guard<std::mutex> lk(g_watchLock);
        g_stopWatching = true;
    }
    g_watchEnd.notify_all();
    if (g_watcher.joinable()) g_watcher.join();
}

int uninstall() {
    // The watcher is stopped before the server is ended: otherwise it may start a new server in
    // between, which the stop leaves running.
    const bool installed = ServiceManager::available().ok && ServiceManager::exists(kServiceName);
    if (installed) ServiceManager::stop(kServiceName);
    killProcessByName(serverName());
    if (!installed) return 0;
    const auto removed = ServiceManager::remove(kServiceName);
    if (!removed.ok) ServiceLog::entry("Service could not be deleted:", removed.error);
    return 0;
}

}  // namespace

bool isAlreadyRunning(std::string* failure) {
    failure->clear();
    const std::string path = platform::InstanceLock::pathForProgram();
    if (path.empty()) {
        *failure = "no runtime folder for the single-instance lock (XDG_RUNTIME_DIR is not set)";
        return false;
    }
    int error = 0;
    if (g_instance.acquire(path, &error)) return false;
    if (error == 0) return true;  // held by the running copy
    *failure = "cannot take the single-instance lock " + path + ": " + errorText(error);
    return false;
}

bool killProcessByName(const std::string& name) {
    const pid_t self = platform::Process::self();
    for (const auto& p : platform::Process::snapshot()) {
        // Never this program itself, whatever it is called.
        if (p.pid == self || !platform::Process::sameName(p.name, name)) continue;
        platform::Process::terminate(p.pid, kTerminateGraceMs);
        return true;
    }
    return false;
}

void watchTimerProc() {
    const std::string name = serverName();
    for (const auto& p : platform::Process::snapshot()) {
        if (platform::Process::sameName(p.name, name)) {
            platform::Console::line("qvPriner.exe已存在！");
            return;
        }
    }
    platform::Console::line("qvPriner.exe存在, 尝试启动");
    // By its full path in this program's folder, never through the search path.
    int error = 0;
    const std::string server = platform::DynamicLibrary::programDir() + "/" + name;
    if (!platform::Process::startDetached(server, {}, &error))
        ServiceLog::entry("启动" + name + "失败，错误码为：", error);  // the next tick tries again
    platform::Console::line("qvPriner.exe已存在！");
}

void watchThreadProc() {
    platform::PeriodicTimer timer;
    timer.start(kWatchIntervalMs, watchTimerProc);
    std::unique_lock<std::mutex> lk(g_watchLock);
    g_watchEnd.wait(lk, [] { return g_stopWatching; });
    lk.unlock();
    timer.stop();
    ServiceLog::entry("thread   end   here\n");
}

void serviceCtrlHandler(int control) {
    ServiceLog::entry("收到服务消息：", control);
    if (control == ServiceDispatcher::kControlStop || control == ServiceDispatcher::kControlShutdown) {
        ServiceLog::entry("服务停止");
        ServiceDispatcher::reportStatus(ServiceDispatcher::kStateStopped);
        return;
    }
    ServiceDispatcher::reportStatus(ServiceDispatcher::currentState());
}

void serviceMain() {
    int error = 0;
    if (!ServiceDispatcher::registerHandler(kServiceName, serviceCtrlHandler, &error)) {
        ServiceLog::entry("RegisterServiceCtrlHandler失败，错误码为：", error);
        return;
    }
    {
        std::lock_guard<std::mutex> lk(g_watchLock);
        if (!g_stopWatching && !g_watcher.joinable()) g_watcher = std::thread(watchThreadProc);
    }
    if (!ServiceDispatcher::reportStatus(ServiceDispatcher::kStateRunning, &error))
        ServiceLog::entry("SetServiceStatus失败，错误码为：", error);
}

bool installService(const std::string& name) {
    const auto manager = ServiceManager::available();
    if (!manager.ok) {
        ServiceLog::entry("OpenSCManager失败，错误码为：", manager.error);
        return false;
    }
    if (ServiceManager::exists(name)) {
        ServiceLog::entry("服务已经存在");
        return false;
    }
    const auto created = ServiceManager::create(name, kDescription, platform::DynamicLibrary::programPath());
    if (!created.ok) {
        ServiceLog::entry("CreateService失败，错误码为", created.error);
        return false;
    }
    const auto started = ServiceManager::start(name);
    if (!started.ok) {
        ServiceLog::entry("服务安装成功，但是启动服务失败，错误码为：", started.error);
        return false;
    }
    // Told to whoever installs: a user's service ends at logout, unlike the service it replaces.
    if (const std::string note = ServiceManager::userUnitNote(name); !note.empty()) platform::Console::line(note);
    return true;
}

int watchdogMain(int argc, char** argv) {
    // Only one service run at a time; installing and removing work beside a running service.
    const bool service = ServiceManager::startedByManager();
    if (service) {
        std::string failure;
        if (isAlreadyRunning(&failure)) return 0;
        // Told to the journal and ended with a failure: a clean exit would leave systemd
        // content with nothing watching the server.
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", kServiceName, failure.c_str());
            return 1;
        }
    }
    const std::string logPath = platform::DynamicLibrary::programDir() + "/Service.log";
    int logError = 0;
    if (!ServiceLog::open(logPath, &logError))
        std::fprintf(stderr, "%s: cannot open %s (%s): its entries are not kept\n", kServiceName, logPath.c_str(),
                     errorText(logError).c_str());
    ServiceLog::entry("启动", argc);
    if (ServiceDispatcher::run(kServiceName, serviceMain)) {
        stopWatcher();
        return 0;
    }
    ServiceLog::entry("程序不是以服务方式启动", argc);
    if (argc < 2) return 0;
    if (argv[1][0] == 'y') {
        if (!installService(kServiceName)) {
            ServiceLog::entry("安装服务失败");
            return 1;
        }
        ServiceLog::entry("安装服务成功");
        return 0;
    }
    return uninstall();
}
