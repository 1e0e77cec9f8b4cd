#pragma once
// A printer played by a script on the master side of a pseudo-terminal: it cuts what the code
// under test writes into frames and answers each with the pieces the script returns. The port
// map makes the slave reachable as "COM<port>". Its records (frames, raw) are read once it has
// taken in everything the code under test wrote before the read (waitQuiet), so that a count
// made right after a call that ends without an answer misses no frame still on its way.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "third/serial/tests/PtyPair.h"

class ScriptedPrinter {
public:
    using Bytes = std::vector<uint8_t>;
    struct Piece {
        Bytes bytes;
        int delayMs = 0;  // pause before the piece is sent
    };
    // Answer to one received frame (head to tail, without a leading wake byte).
    using Script = std::function<std::vector<Piece>(const Bytes& frame)>;

    static constexpr int kPort = 41;

    explicit ScriptedPrinter(Script script = {}) : m_script(std::move(script)) {
        m_map = std::filesystem::temp_directory_path() / ("qv-scripted-" + std::to_string(getpid()));
        std::ofstream(m_map) << "COM" << kPort << "\t" << m_pty.slavePath() << "\tscripted printer\tUSB\\VID_1A86&PID_7523\n";
        setenv("QV_PORT_MAP", m_map.c_str(), 1);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedPrinter() {
        m_stop = true;
        m_thread.join();
        unsetenv("QV_PORT_MAP");
        std::filesystem::remove(m_map);
    }

    void setScript(Script script) {
        std::lock_guard<std::mutex> lk(m_lock);
        m_script = std::move(script);
    }
    // Bytes sent now, without a request (stale answers, unasked reports).
    void sendNow(const Bytes& bytes) { m_pty.send(bytes); }
    // Frames received, once everything written before the call is taken in.
    std::vector<Bytes> frames() {
        waitQuiet();
        std::lock_guard<std::mutex> lk(m_lock);
        return m_frames;
    }
    size_t frameCount() { return frames().size(); }
    // Every byte received, as it came, once everything written before the call is taken in.
    Bytes raw() {
        waitQuiet();
        std::lock_guard<std::mutex> lk(m_lock);
        return m_raw;
    }
    // Waits until a look at the line begun after the call found it empty, with no frame half
    // read and the answers to every frame before it sent (at once while the printer does not
    // read); false after 5 s. Blocking, the test's thread.
    bool waitQuiet() {
        std::unique_lock<std::mutex> lk(m_lock);
        const uint64_t start = m_looks;  // a look numbered past it begins after the call
        return m_rawGrew.wait_for(lk, std::chrono::seconds(5), [&] { return !m_reading || m_emptyLook > start; });
    }
    // Every byte received, once at least `count` have come (the printer's thread reads the line
    // when it is scheduled) or after 10 s, whichever is first.
    Bytes rawAtLeast(size_t count) {
        std::unique_lock<std::mutex> lk(m_lock);
        m_rawGrew.wait_for(lk, std::chrono::seconds(10), [&] { return m_raw.size() >= count; });
        return m_raw;
    }
    // Stops reading the line (the code under test's writes then pile up).
    void stopReading() { m_reading = false; }

    // A complete frame with a one-byte length and its check byte.
    static Bytes frame(uint8_t command, const Bytes& data) {
        Bytes f = {0x55, 0x55, command, static_cast<uint8_t>(data.size())};
        f.insert(f.end(), data.begin(), data.end());
        uint8_t x = 0;
        for (size_t i = 2; i < f.size(); ++i) x ^= f[i];
        f.push_back(x);
        f.push_back(0xAA);
        f.push_back(0xAA);
        return f;
    }

private:
    void run() {
        Bytes pending;
        uint8_t buf[4096];
        while (!m_stop) {
            if (!m_reading) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            uint64_t look = 0;
            {
                std::lock_guard<std::mutex> lk(m_lock);
                look = ++m_looks;
            }
            // poll() first waits for the kernel to move what a write() queued onto the line, so
            // a look that finds it empty has seen every byte written before it began.
            pollfd p{m_pty.master(), POLLIN, 0};
            const int ready = ::poll(&p, 1, 5);
            if (ready == 0 && !halfFrame(pending)) {
                {
                    std::lock_guard<std::mutex> lk(m_lock);
                    m_emptyLook = look;
                }
                m_rawGrew.notify_all();
            }
            if (ready <= 0 || !(p.revents & POLLIN)) continue;
            ssize_t k = ::read(m_pty.master(), buf, sizeof buf);
            if (k <= 0) continue;
            pending.insert(pending.end(), buf, buf + k);
            {
                std::lock_guard<std::mutex> lk(m_lock);
                m_raw.insert(m_raw.end(), buf, buf + k);
            }
            m_rawGrew.notify_all();
            for (Bytes f; takeFrame(pending, f);) answer(f);
        }
    }

    // Whether pending holds the start of a frame whose tail has not come.
    static bool halfFrame(const Bytes& pending) {
        for (size_t h = 0; h + 1 < pending.size(); ++h)
            if (pending[h] == 0x55 && pending[h + 1] == 0x55) return true;
        return false;
    }

    // The first head..tail span of pending (bytes before the head, like the wake byte, dropped).
    static bool takeFrame(Bytes& pending, Bytes& out) {
        for (size_t h = 0; h + 1 < pending.size(); ++h) {
            if (pending[h] != 0x55 || pending[h + 1] != 0x55) continue;
            for (size_t t = h + 2; t + 1 < pending.size(); ++t) {
                if (pending[t] == 0xAA && pending[t + 1] == 0xAA) {
                    out.assign(pending.begin() + h, pending.begin() + t + 2);
                    pending.erase(pending.begin(), pending.begin() + t + 2);
                    return true;
                }
            }
            return false;
        }
        return false;
    }

    void answer(const Bytes& f) {
        Script script;
        {
            std::lock_guard<std::mutex> lk(m_lock);
            m_frames.push_back(f);
            script = m_script;
        }
        if (!script) return;
        for (const Piece& piece : script(f)) {
            if (piece.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(piece.delayMs));
            m_pty.send(piece.bytes);
        }
    }

    PtyPair m_pty;
    std::filesystem::path m_map;
    std::mutex m_lock;
    Script m_script;
    std::vector<Bytes> m_frames;
    Bytes m_raw;
    std::condition_variable m_rawGrew;  // also a look that found the line empty
    uint64_t m_looks = 0;               // looks at the line begun so far, under m_lock
    uint64_t m_emptyLook = 0;           // the last that found it empty, under m_lock
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};
    std::thread m_thread;
};
