#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A qvPrinter process for a benchmark: a free loopback port, its own working, registry and port
// map folders under a temporary folder, standard output discarded. Stopped with SIGINT.
class BenchServer {
public:
    // env: extra variables (QV_TIME_SCALE, QV_PORT_MAP ...).
    explicit BenchServer(const std::vector<std::pair<std::string, std::string>>& env);
    ~BenchServer();
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    const std::filesystem::path& folder() const { return m_dir; }

    static int freePort();
    // CPU time (user and system) the process has used, in milliseconds.
    static double processCpuMs(pid_t pid);

private:
    std::filesystem::path m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
};
