/*
 * Plays a serial printer on a pseudo terminal: the host opens the slave side and one thread serves
 * the master. That thread waits for bytes, lets m_reader cut them into frames, has m_firmware
 * answer each, bends the answers by the injected faults and writes them out in order. Frames,
 * answers, firmware state and faults are shared with the test's threads under m_lock, and
 * m_changed wakes those that wait for progress. The lock is released while answers are delayed or
 * written, so tests can look in meanwhile. stop() undoes start(), also one that failed halfway.
 */
#include "tools/qvPrinterSim/PrinterSim.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "platform/Clock.h"
#include "platform/PortMap.h"

namespace qvsim {
namespace {

// Bounds one wait in waitForBytes(), so that on an idle line run() still gets to the firmware's
// tick() and the check for unfinished frames.
constexpr int kPollMs = 20;
// How often a waiting printer looks whether the line is empty: a frame that comes is known to
// have come after the last such look.
constexpr int kLookMs = 2;
// An unfinished frame that sees no byte for this long is given up as stray bytes.
constexpr uint64_t kStaleFrameMs = 300;
// How long writeAll() waits for room in a full terminal queue before it drops the rest.
constexpr int kWriteWaitMs = 1000;
// The least pause before the first message of an update that does not come right behind the
// announcement's answer (the profile's goAheadMs), however small the time scale.
constexpr uint32_t kMinFollowUpMs = 30;

Bytes defaultStale() { return SimFrame::build(0x04, {1}); }  // an old page-start answer

}  // namespace

PrinterSim::PrinterSim(SimProfile profile) : m_firmware(std::move(profile)) {}

// The thread uses this object's members, and destroying a std::thread that is still joinable ends
// the process.
PrinterSim::~PrinterSim() { stop(); }

std::string PrinterSim::comName() const { return m_com > 0 ? "COM" + std::to_string(m_com) : std::string(); }

// With com 0 or less only the terminal is made and the port map stays untouched. False when
// already running or when a step fails; a failed step leaves nothing open or registered.
bool PrinterSim::start(int com, const std::string& portMap) {
    if (m_thread.joinable()) return false;
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        stop();
        return false;
    }
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        stop();
        return false;
    }
    m_slavePath = name;
    // Kept open for the whole run: on Linux the master reports a hang-up once the last slave
    // descriptor closes, so a host could not close the port and open it again. lineSettings()
    // reads through it too.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) {
        stop();
        return false;
    }
    // Without raw mode the terminal would echo answers back to the master as if the host had sent
    // them, and would translate or hold back some bytes.
    cfmakeraw(&tio);
    // A speed no host uses, so that lineSettings() shows what the host set.
    cfsetspeed(&tio, B9600);
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        stop();
        return false;
    }
    // A full queue then gives EAGAIN, which writeAll() bounds with a timeout, where a blocking
    // write could keep stop() waiting in join.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    if (com > 0) {
        m_portMap = portMap.empty() ? platform::PortMap::defaultPath() : portMap;
        std::string comName = "COM" + std::to_string(com);
        std::string friendly = "qvPrinterSim " + m_firmware.profile().model + " (" + comName + ")";
        if (!platform::PortMap::put(m_portMap, {comName, m_slavePath, friendly, kBridgeHardwareId})) {
            stop();
            return false;
        }
        // Set only once the entry is in the map, so stop() never removes an entry this object did
        // not put there.
        m_com = com;
    }
    // An earlier stop() leaves the flag set, and run() would end at once if it were still set when
    // the thread starts.
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

// May be called again, or without a start(). The flag goes first, then the byte that ends the
// poll, then the join; only after that may the descriptors close, as the thread uses them until it
// ends.
void PrinterSim::stop() {
    m_stopping = true;
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // Needs m_com still set, since comName() is built from it. It comes before the close because
    // the system may give a freed slave path to another terminal.
    if (m_com > 0) platform::PortMap::remove(m_portMap, comName());
    m_com = 0;
    for (int* fd : {&m_master, &m_slave, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

// Both ends of the terminal share one termios, so what the host set on its descriptor is read here
// from ours. Without a running terminal the defaults come back, and a speed outside the table
// leaves baud at its default.
PrinterSim::LineSettings PrinterSim::lineSettings() const {
    LineSettings l;
    termios tio{};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0) return l;
    static const std::pair<speed_t, uint32_t> kSpeeds[] = {
        {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
        {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
    };
    const speed_t speed = cfgetospeed(&tio);
    for (const auto& [code, baud] : kSpeeds)
        if (code == speed) l.baud = baud;
    switch (tio.c_cflag & CSIZE) {
    case CS5: l.dataBits = 5; break;
    case CS6: l.dataBits = 6; break;
    case CS7: l.dataBits = 7; break;
    default: l.dataBits = 8; break;
    }
    l.parity = !(tio.c_cflag & PARENB) ? 'N' : (tio.c_cflag & PARODD) ? 'O' : 'E';
    l.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
    l.hardwareFlow = (tio.c_cflag & CRTSCTS) != 0;
    l.softwareFlow = (tio.c_iflag & (IXON | IXOFF)) != 0;
    return l;
}

// Page-status and counter faults are written into the profile, where a new one replaces the last
// of its kind; the others queue up for answerWithFaults(). The status field doubles as the length
// for StatusLength and as the jump for CounterJump.
void PrinterSim::inject(const SimFault& fault) {
    std::lock_guard<std::mutex> g(m_lock);
    // The printer-state faults change the printer itself, not one answer.
    SimProfile& p = m_firmware.profile();
    auto& ps = p.pageStatusFaults;
    switch (fault.kind) {
    case SimFault::Kind::PageStatus:
        ps.status = fault.status;
        ps.statusTimes = fault.times;
        return;
    case SimFault::Kind::StatusLength:
        ps.length = fault.status;
        ps.lengthTimes = fault.times;
        return;
    case SimFault::Kind::NotReady: ps.notReadyPolls = fault.times; return;
    case SimFault::Kind::CounterJump: ps.counterJump = fault.status; return;
    case SimFault::Kind::CounterStuck: p.counterStuck = true; return;
    default: break;
    }
    m_faults.push_back(fault);
}

void PrinterSim::clearFaults() {
    std::lock_guard<std::mutex> g(m_lock);
    m_faults.clear();
    m_firmware.profile().pageStatusFaults = {};
    m_firmware.profile().counterStuck = false;
}

// Recorded before it is written, so a test that has read the bytes also finds them in answers().
// The write happens on the caller's thread and outside the lock, because it can wait for room.
void PrinterSim::sendUnsolicited(const Bytes& bytes) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_answers.push_back(bytes);
        m_answerTimes.push_back(platform::Clock::tickMs());
    }
    writeAll(bytes);
}

// The callback runs with m_lock held and must not call methods of this object that take it, or it
// deadlocks.
void PrinterSim::updateProfile(const std::function<void(SimProfile&)>& change) {
    std::lock_guard<std::mutex> g(m_lock);
    change(m_firmware.profile());
}

std::vector<SimFrame> PrinterSim::frames() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_frames;
}

std::vector<SimFrame> PrinterSim::frames(uint8_t command) const {
    std::lock_guard<std::mutex> g(m_lock);
    std::vector<SimFrame> out;
    for (const auto& f : m_frames)
        if (f.command == command) out.push_back(f);
    return out;
}

std::vector<Bytes> PrinterSim::answers() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_answers;
}

std::vector<uint64_t> PrinterSim::answerTimes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_answerTimes;
}

Bytes PrinterSim::strayBytes() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_stray;
}

size_t PrinterSim::badFrames() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_badFrames;
}

std::vector<SimPage> PrinterSim::pages() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_firmware.pages();
}

std::vector<std::string> PrinterSim::problems() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_firmware.problems();
}

// True once the simulator's thread has found the line empty with no frame half read. That thread
// looks only between rounds of run(), so frames it read earlier have been dealt with by then. If
// m_looks is 7 at the call, look 7 may have begun before it, so only look 8 or later counts.
bool PrinterSim::waitQuiet(int timeoutMs) const {
    if (!m_thread.joinable() || m_stopping) return true;  // nothing reads: nothing more comes in
    std::unique_lock<std::mutex> g(m_lock);
    // A look numbered past this one begins after the call, so after the host's earlier writes.
    const uint64_t start = m_looks;
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_emptyLook > start; });
}

// Counts frames since the last clearRecords(), those with a wrong check byte included. A frame
// counts as soon as it is recorded, which can be before its answer is written.
bool PrinterSim::waitForFrames(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_frames.size() >= count; });
}

bool PrinterSim::waitForPages(size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_firmware.pages().size() >= count; });
}

void PrinterSim::clearRecords() {
    std::lock_guard<std::mutex> g(m_lock);
    m_frames.clear();
    m_answers.clear();
    m_answerTimes.clear();
    m_stray.clear();
    m_badFrames = 0;
    m_firmware.clear();
    // An answer may still be on its way out in run() for a frame just erased; the new number keeps
    // it from stamping whichever frame takes that index next.
    ++m_records;
    // Left at 1 and answered, these would match the first new frame once recorded and make
    // judgeRepeat() believe its answer had been seen out.
    m_emptyFrames = 0;
    m_emptyAnswered = false;
}

// Called with m_lock held, before the frame is recorded. The firmware handles the frame before
// faults are applied, so its state moves on even when a fault then swallows or changes the answer.
std::vector<PrinterSim::Chunk> PrinterSim::respond(const SimFrame& frame) {
    if (!frame.checkOk) {
        ++m_badFrames;  // a printer drops a frame whose check byte is wrong
        return {};
    }
    auto reply = m_firmware.handle(frame);
    // Must follow each handled frame at once: run() takes the next frame from the same reader,
    // perhaps from bytes already fed, and those need the new layout.
    m_reader.setBlockLayout(m_firmware.blockCheckBytes());
    if (!reply) return {};
    std::vector<Chunk> out = answerWithFaults(frame, *reply);
    // Marked before a follow-up is added, so that answeredMs tells when the answer itself went out
    // and not a separate later message.
    if (!out.empty()) out.back().endsAnswer = true;
    // A follow-up needs the true answer as the last chunk. A Late fault passes, as its one chunk
    // is the whole answer; Silence, Split and Stale do not.
    if (!reply->followUp.empty()) {
        if (out.empty() || out.front().bytes.empty() || out.back().bytes != reply->answer) {
            // The announcement was not answered as such: the printer stays out of update mode.
            m_firmware.abandonUpdate();
            m_reader.setBlockLayout(0);
        } else if (const uint32_t ms = m_firmware.profile().goAheadMs; ms == 0) {
            out.back().bytes.insert(out.back().bytes.end(), reply->followUp.begin(), reply->followUp.end());
        } else {
            // Unasked, a while after the answer.
            out.push_back({std::max<uint32_t>(platform::Clock::scaled(ms), kMinFollowUpMs), reply->followUp});
        }
    }
    return out;
}

// Faults apply in the order they were injected: the first that names this command, or none, is
// used up by one. A fault with times 1 or less therefore acts once. Resend faults are passed over
// here until a pause answer comes, and then go before the others.
std::vector<PrinterSim::Chunk> PrinterSim::answerWithFaults(const SimFrame& frame, const SimFirmware::Reply& reply) {
    auto isResend = [](const SimFault& f) { return f.kind == SimFault::Kind::Resend; };
    if (reply.answer.size() > 2 && reply.answer[2] == SimFirmware::kPauseAnswer) {
        // A pause answer that asks for the rows again from the fault's row.
        auto resend = std::find_if(m_faults.begin(), m_faults.end(), isResend);
        if (resend != m_faults.end()) {
            const int row = resend->row;
            if (--resend->times <= 0) m_faults.erase(resend);
            m_firmware.forgetRowsFrom(row);
            return {{0, SimFirmware::resendAnswer(row)}};
        }
    }
    auto fault = m_faults.begin();
    while (fault != m_faults.end() && (isResend(*fault) || (fault->command && *fault->command != frame.command)))
        ++fault;
    if (fault == m_faults.end()) return {{0, reply.answer}};
    // Copied because the erase below would invalidate the iterator.
    SimFault f = *fault;
    if (--fault->times <= 0) m_faults.erase(fault);
    const uint32_t delay = platform::Clock::scaled(f.delayMs);
    switch (f.kind) {
    case SimFault::Kind::Error: return {{0, SimFrame::build(0xDB, {f.status})}};
    case SimFault::Kind::NoSupport:
        if (f.bytes.size() == 1) return {{0, SimFrame::build(0x00, f.bytes)}};
        return {{0, m_firmware.noSupport(frame.command).answer}};
    case SimFault::Kind::Refuse: return {{0, reply.refusal.empty() ? reply.answer : reply.refusal}};
    case SimFault::Kind::Silence: return {};
    case SimFault::Kind::Late: return {{delay, reply.answer}};
    // An answer of 7 bytes goes out as 3 at once and 4 after the delay.
    case SimFault::Kind::Split: {
        const Bytes& a = reply.answer;
        const auto half = a.begin() + static_cast<long>(a.size() / 2);
        return {{0, Bytes(a.begin(), half)}, {delay, Bytes(half, a.end())}};
    }
    case SimFault::Kind::PageStatus:
    case SimFault::Kind::StatusLength:
    case SimFault::Kind::NotReady:
    case SimFault::Kind::CounterJump:
    case SimFault::Kind::CounterStuck:
    case SimFault::Kind::Resend: break;  // taken by inject() and above
    // The old message and the real answer share one chunk, so the host meets the old one first
    // with no pause between them.
    case SimFault::Kind::Stale: {
        Bytes b = f.bytes.empty() ? defaultStale() : f.bytes;
        b.insert(b.end(), reply.answer.begin(), reply.answer.end());
        return {{0, b}};
    }
    case SimFault::Kind::Replace:
        if (f.bytes.empty()) return {};
        return {{0, f.bytes}};
    }
    return {};
}

SimUpdate PrinterSim::update() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_firmware.update();
}

// False means the simulator is stopping and the caller should send nothing more. Other
// notifications on m_changed only recheck the flag and do not shorten the pause.
bool PrinterSim::pauseFor(uint32_t ms) {
    if (ms == 0) return !m_stopping;
    std::unique_lock<std::mutex> g(m_lock);
    m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_stopping.load(); });
    return !m_stopping;
}

// Loss is not reported, and callers record the bytes beforehand, so answers() can hold bytes no
// host received. Call it without m_lock, since it may wait up to kWriteWaitMs for room.
void PrinterSim::writeAll(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size() && m_master >= 0) {
        ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        pollfd p{m_master, POLLOUT, 0};
        // No host reads the terminal and its queue is full: the rest is lost, as on a real line.
        if (n < 0 && errno == EAGAIN && ::poll(&p, 1, kWriteWaitMs) > 0) continue;
        return;
    }
}

void PrinterSim::lookAtLine() {
    uint64_t look = 0;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Number and time are both taken before the poll, so an empty result proves that nothing
        // was waiting at that moment or earlier.
        look = ++m_looks;
    }
    const uint64_t now = platform::Clock::tickMs();
    // A host's write() returns once its bytes are queued in the kernel, which moves them to the
    // line later (a busy machine: much later). poll() on the line first waits for that move;
    // FIONREAD does not and would find bytes already written missing.
    pollfd p{m_master, POLLIN, 0};
    // The line can be empty for a moment between two parts of one frame; the reader's pending
    // bytes show that case.
    if (m_reader.pending() || ::poll(&p, 1, 0) != 0) return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_emptyMs = now;
        m_emptyFrames = m_frames.size();
        m_emptyAnswered = !m_frames.empty() && m_frames.back().answeredMs != 0;
        m_emptyLook = look;
    }
    m_changed.notify_all();
}

// True only when the master has bytes to read; false after kPollMs or on a wake-up. With 1 ms left
// the wait is 1 rather than kLookMs, and at the end one last poll runs without waiting.
bool PrinterSim::waitForBytes() {
    const uint64_t end = platform::Clock::tickMs() + kPollMs;
    for (;;) {
        lookAtLine();
        const uint64_t now = platform::Clock::tickMs();
        const int wait = now >= end ? 0 : static_cast<int>(std::min<uint64_t>(kLookMs, end - now));
        pollfd p[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = ::poll(p, 2, wait);
        if (m_stopping) return false;
        if (ready > 0 && (p[0].revents & POLLIN)) return true;
        if (ready > 0 || wait == 0) return false;
    }
}

// Called with m_lock held and before f is recorded, so back() is the frame before it. With 3
// frames recorded, an empty look that also counted 3 and saw the last one answered proves the
// answer came first; if the look counted only 2, the repeat is taken as asked again.
void PrinterSim::judgeRepeat(SimFrame& f) const {
    if (m_frames.empty() || !f.sameRequestAs(m_frames.back())) return;
    const SimFrame& before = m_frames.back();
    f.repeat = true;
    // The answer was out before this frame came when the line was seen empty after it and since.
    const bool answerFirst = m_emptyFrames == m_frames.size() && m_emptyAnswered;
    f.askedAgain = !(answerFirst && before.answeredInTime());
}

void PrinterSim::run() {
    uint64_t lastByteMs = platform::Clock::tickMs();
    uint8_t buf[4096];
    while (!m_stopping) {
        const bool ready = waitForBytes();
        if (m_stopping) break;
        std::vector<Chunk> out;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (ready) {
                ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0) {
                    m_reader.feed(buf, size_t(n));
                    lastByteMs = platform::Clock::tickMs();
                }
            } else if (m_reader.pending() && platform::Clock::tickMs() - lastByteMs > kStaleFrameMs) {
                m_reader.dropPending();
            }
            // One read can complete several frames; they all get the time of that read.
            while (auto f = m_reader.next()) {
                f->atMs = lastByteMs;
                f->sinceMs = m_emptyMs;
                judgeRepeat(*f);
                for (auto& c : respond(*f)) {
                    if (c.endsAnswer) {
                        // The frame is recorded after this loop, so the present size is the index
                        // it will have.
                        c.frame = m_frames.size();
                        c.records = m_records;
                    }
                    out.push_back(std::move(c));
                }
                m_frames.push_back(std::move(*f));
            }
            Bytes stray = m_reader.takeStray();
            m_stray.insert(m_stray.end(), stray.begin(), stray.end());
            // What the printer says on its own (page counters, copy reports) goes after the answers.
            std::vector<Bytes> unasked;
            m_firmware.tick(platform::Clock::tickMs(), unasked);
            for (auto& b : unasked) out.push_back({0, std::move(b)});
        }
        // Answers go out in order; a late one holds back those after it, as a busy printer would.
        for (auto& c : out) {
            // On stop the answers still waiting are dropped, unrecorded.
            if (!pauseFor(c.delayMs)) break;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_answers.push_back(c.bytes);
                m_answerTimes.push_back(platform::Clock::tickMs());
            }
            writeAll(c.bytes);
            if (c.endsAnswer) {
                std::lock_guard<std::mutex> g(m_lock);
                // Skips frames erased by clearRecords() in the meantime. The time is at least 1
                // because 0 stands for not answered yet.
                if (c.records == m_records && c.frame < m_frames.size())
                    m_frames[c.frame].answeredMs = std::max<uint64_t>(platform::Clock::tickMs(), 1);
            }
        }
        m_changed.notify_all();
    }
}

}  // namespace qvsim
