#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

// A real cupsd for tests: started as root in the foreground with a private configuration
// folder, spool and socket (CUPS_SERVER points libcups at it; no system queue is touched), and
// raw queues whose device is socket://127.0.0.1:PORT, each to its own loopback listener that
// records the bytes of every job it receives. Stopped (and its folder removed) by stop() or the
// destructor. One fixture per process at a time.
class CupsFixture {
public:
    struct Queue {
        std::string name;   // CUPS queue name ("K68_Label_Printer")
        int kind = -1;      // default option "tolvprint-kind"; -1 leaves it unset
        int dpi = 0;        // default resolution; 0 leaves it unset
        std::string media;  // default media (PWG name, "om_label_50x30mm"); empty leaves it unset
    };

    CupsFixture() = default;
    ~CupsFixture();
    CupsFixture(const CupsFixture&) = delete;
    CupsFixture& operator=(const CupsFixture&) = delete;

    // Empty when this machine can run the fixture, else why not (for GTEST_SKIP).
    static std::string unavailableReason();

    // Writes the configuration, starts the listeners and cupsd, and waits until it answers.
    // False with the reason in error() when it cannot.
    bool start(const std::vector<Queue>& queues);
    void stop();
    // Stops cupsd and starts it again on the same folder, queues and listeners (what it saved
    // of its queues, their defaults among them, is read back).
    bool restart();
    // Restarts cupsd refusing (or again allowing) every change of a queue's settings, as it
    // refuses a user without administrator rights.
    bool refuseQueueChanges(bool refuse);
    const std::string& error() const { return m_error; }
    const std::string& socketPath() const { return m_socket; }

    // Waits (up to timeoutMs) until the queue's listener has received job number `index`
    // (0 = the first job of that queue) whole, and returns its bytes.
    bool waitForJob(const std::string& queue, size_t index, std::vector<uint8_t>& bytes, int timeoutMs = 60000);
    // Jobs received whole by the queue's listener, once the scheduler holds none of the queue's
    // jobs active (bounded: 60 s): a job handed in before the call is counted.
    size_t jobCount(const std::string& queue);
    // The tail of cupsd's error log, for failure messages.
    std::string logTail() const;

    // While kept open, the queue's listener takes each job's bytes but leaves its connection
    // open, so the job stays in the queue (processing) until releaseJobs.
    void keepJobsOpen(const std::string& queue, bool keep);
    // Closes the kept connections of the queue: their jobs complete and count as received.
    void releaseJobs(const std::string& queue);
    // Waits until the queue's listener keeps `count` connections open whose bytes have all come.
    bool waitForOpenJobs(const std::string& queue, size_t count, int timeoutMs = 60000);

    // The CUPS commands on a queue (cupsdisable, cupsenable, cupsreject, cupsaccept).
    bool disable(const std::string& queue) { return runCommand("/usr/sbin/cupsdisable", queue); }
    bool enable(const std::string& queue) { return runCommand("/usr/sbin/cupsenable", queue); }
    bool reject(const std::string& queue) { return runCommand("/usr/sbin/cupsreject", queue); }
    bool accept(const std::string& queue) { return runCommand("/usr/sbin/cupsaccept", queue); }

private:
    struct Listener {
        std::string queue;
        int fd = -1;
        int port = 0;
    };
    void listen();
    bool launch();
    void stopDaemon();
    void wake(char command);
    bool runCommand(const char* program, const std::string& queue);
    std::string daemonConf(bool refuseQueueChanges) const;

    std::string m_dir;
    std::string m_socket;
    std::string m_error;
    int m_pid = -1;
    std::vector<Listener> m_listeners;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::vector<std::vector<uint8_t>>> m_jobs;
    std::map<std::string, bool> m_keepOpen;
    std::map<std::string, size_t> m_openJobs;  // connections kept open whose bytes have all come
};

}  // namespace qvtest
