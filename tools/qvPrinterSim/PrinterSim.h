#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/qvPrinterSim/SimFault.h"
#include "tools/qvPrinterSim/SimFirmware.h"
#include "tools/qvPrinterSim/SimFrameReader.h"

namespace qvsim {

// A simulated label printer on a pseudo-terminal. start() opens the terminal in raw mode and,
// when given a COM number, registers its slave device in a port map file so that the port
// listing shows it as a CH340 bridge. A thread reads what the host writes, answers as the
// profile's printer (with the injected faults), and records every frame, answer and page.
// All accessors are thread-safe.
class PrinterSim {
public:
    static constexpr const char* kBridgeHardwareId = "USB\\VID_1A86&PID_7523";

    explicit PrinterSim(SimProfile profile);
    ~PrinterSim();
    PrinterSim(const PrinterSim&) = delete;
    PrinterSim& operator=(const PrinterSim&) = delete;

    // com 0: no registration; portMap empty: the default port map file. False on failure.
    bool start(int com = 0, const std::string& portMap = {});
    void stop();
    std::string slavePath() const { return m_slavePath; }
    std::string comName() const;

    // The line as the host set it, read from the terminal (tcgetattr on the slave side).
    struct LineSettings {
        uint32_t baud = 0;
        int dataBits = 0;
        char parity = '?';  // 'N', 'E' or 'O'
        int stopBits = 0;
        bool hardwareFlow = false;
        bool softwareFlow = false;
    };
    LineSettings lineSettings() const;

    void inject(const SimFault& fault);
    void clearFaults();
    // Writes bytes at once, unasked: they wait in the port for the host's next read.
    void sendUnsolicited(const Bytes& bytes);
    void updateProfile(const std::function<void(SimProfile&)>& change);

    std::vector<SimFrame> frames() const;
    std::vector<SimFrame> frames(uint8_t command) const;
    std::vector<Bytes> answers() const;  // every write to the host, in order
    std::vector<uint64_t> answerTimes() const;  // when each of them went out (platform::Clock::tickMs)
    Bytes strayBytes() const;            // bytes outside frames, in order
    size_t badFrames() const;            // frames whose check byte was wrong (not answered)
    std::vector<SimPage> pages() const;
    std::vector<std::string> problems() const;
    // The firmware update as the printer saw it (the image received, finished or not).
    SimUpdate update() const;
    bool waitForFrames(size_t count, int timeoutMs) const;
    // Waits until a look at the line begun after this call found it empty, with no frame half
    // read: what the host wrote before the call has all been read, recorded and answered.
    // At once for a simulator not running. Blocking, any thread but the simulator's; false after
    // timeoutMs.
    bool waitQuiet(int timeoutMs) const;
    bool waitForPages(size_t count, int timeoutMs) const;
    void clearRecords();

private:
    struct Chunk {
        uint32_t delayMs;
        Bytes bytes;
        bool endsAnswer = false;  // the last write of a frame's answer
        size_t frame = 0;         // that frame's place in m_frames ...
        uint64_t records = 0;     // ... while m_records is this
    };
    void run();
    // Waits up to one poll for the host's bytes, looking at the line every few milliseconds and
    // noting when it was seen empty (lookAtLine); true when bytes are there.
    bool waitForBytes();
    void lookAtLine();
    // Sets repeat and askedAgain of a frame that has just come whole; called with m_lock held.
    void judgeRepeat(SimFrame& frame) const;
    // The writes that answer one frame, after the faults; called with m_lock held.
    std::vector<Chunk> respond(const SimFrame& frame);
    std::vector<Chunk> answerWithFaults(const SimFrame& frame, const SimFirmware::Reply& reply);
    void writeAll(const Bytes& bytes);
    bool pauseFor(uint32_t ms);  // false when stopping

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    SimFirmware m_firmware;
    SimFrameReader m_reader;
    std::deque<SimFault> m_faults;
    std::vector<SimFrame> m_frames;
    std::vector<Bytes> m_answers;
    std::vector<uint64_t> m_answerTimes;
    Bytes m_stray;
    size_t m_badFrames = 0;
    uint64_t m_looks = 0;      // looks at the line begun so far (lookAtLine)
    uint64_t m_emptyLook = 0;  // the last of them that found the line empty
    uint64_t m_records = 0;    // clearRecords calls so far
    // The last look that found the line empty, with no frame half read: when it was, how many
    // frames had come then, and whether the last of them had its answer out.
    uint64_t m_emptyMs = 0;
    size_t m_emptyFrames = 0;
    bool m_emptyAnswered = false;

    int m_master = -1;
    int m_slave = -1;  // held open so the terminal stays up while no host has it open
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::string m_portMap;
    int m_com = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

}  // namespace qvsim
