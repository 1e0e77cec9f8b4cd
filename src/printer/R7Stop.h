#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class cPrinter;

// The R7 family's stop, the same on both protocol generations: the printer's own cancel written
// under the family's print mutex (so after a blank page under way, never among its frames), then,
// while a page is printing, a bounded wait for the page's listener to end, then the job's end.
class R7Stop {
public:
    // One generation's flags, mutex and listener wait.
    struct Seams {
        std::atomic<bool>& jobStarted;
        std::atomic<bool>& stopRequested;  // raised only while the cancel is written
        std::atomic<bool>& printing;
        std::mutex& printMutex;            // the family's, process-wide
        std::mutex& listenerLock;
        std::condition_variable& listenerDone;  // notified under listenerLock
        std::function<bool()> listening;        // read under listenerLock
    };
    static constexpr uint32_t kStopWaitMs = 13000;

    // Any request thread. Without a job, or while another stop writes: true, nothing sent. A
    // failed write: {false, 23, "send stop print error!"}, false. Else the cancel (0xDA 01),
    // up to 13 s for a listening page, the printer's endJob; true.
    static bool run(cPrinter& printer, const Seams& seams);
};
