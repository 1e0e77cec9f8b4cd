/*
 * Holds what the port classes share: time-outs and waits, the connected flag with its link number,
 * and the bounded gather and discard steps. A gather keeps its room and cutting mode in members
 * and calls the port's read with size 0; the port calls back gatherOverflowed when a reply is
 * larger than the room. readWaiting is the hook through which discardInput and readArriving take
 * whatever bytes arrive.
 */
#include "valdric/Connection.h"

#include "core/SdkLog.h"
#include "platform/Clock.h"

using platform::Clock;

namespace {
constexpr unsigned int kPollMs = 10;  // one wait for input while dropping it
std::atomic<uint64_t> g_lastLink{0};
}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

unsigned int Connection::getReadTimeout() const { return m_readTimeout; }
unsigned int Connection::getWriteTimeout() const { return m_writeTimeout; }
unsigned int Connection::getWaitTimeAfterRead() const { return m_waitAfterRead; }
unsigned int Connection::getWaitTimeAfterWrite() const { return m_waitAfterWrite; }
unsigned int Connection::getDiscoverDeviceTimeout() const { return m_discoverTimeout; }
unsigned int Connection::isConnected() const { return m_connected; }
uint64_t Connection::link() const { return m_link.load(); }
void Connection::setWaitTimeAfterRead(unsigned int ms) { m_waitAfterRead = ms; }
void Connection::setWaitTimeAfterWrite(unsigned int ms) { m_waitAfterWrite = ms; }
void Connection::setDiscoverDeviceTimeout(unsigned int ms) { m_discoverTimeout = ms; }
// The counter is shared by all connections and moves on at connect and disconnect alike, so a link
// value kept from before a reconnect no longer matches.
void Connection::setConnectedFlag(unsigned int connected) {
    m_connected = connected;
    m_link = ++g_lastLink;
}

void Connection::readGather(unsigned char* buffer, unsigned int room, unsigned int* length) {
    gather(buffer, room, length, false);
}

void Connection::readGatherCut(unsigned char* buffer, unsigned int room, unsigned int* length, bool* cut) {
    gather(buffer, room, length, true);
    if (cut) *cut = m_gatherWasCut;
}

void Connection::gather(unsigned char* buffer, unsigned int room, unsigned int* length, bool cutting) {
    const unsigned int saved = m_gatherRoom;
    m_gatherRoom = room < kGatherLimit ? room : kGatherLimit;
    m_gatherCutting = cutting;
    m_gatherWasCut = false;
    // Runs on both ways out because read may throw; without it a later plain read would still be
    // in cutting mode. m_gatherWasCut is left alone, since readGatherCut looks at it afterwards.
    auto restore = [&] {
        m_gatherRoom = saved;
        m_gatherCutting = false;
    };
    try {
        read(buffer, 0, length);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

unsigned long Connection::discardInput(unsigned int quietMs) { return discardInput(quietMs, nullptr); }

unsigned long Connection::discardInput(unsigned int quietMs,
                                       const std::function<void(const unsigned char*, unsigned int)>& seen) {
    unsigned char scratch[1024];
    const uint64_t start = Clock::tickMs();
    const uint64_t bound = start + m_readTimeout;  // a printer that never falls silent
    const uint64_t quiet = Clock::scaled(quietMs);
    uint64_t lastBytes = start;
    unsigned long dropped = 0;
    for (;;) {
        const unsigned int n = readWaiting(scratch, sizeof scratch, kPollMs);
        const uint64_t now = Clock::tickMs();
        if (n > 0) {
            if (seen) seen(scratch, n);
            dropped += n;
            // Each arrival restarts the silence: with an unscaled quiet time of 50 ms and bytes at
            // 0 and 30 ms, the loop ends near 80 ms.
            lastBytes = now;
        } else if (now - lastBytes >= quiet) {
            break;
        }
        if (now >= bound) break;
    }
    return dropped;
}

unsigned int Connection::readArriving(unsigned char* buffer, unsigned int max, unsigned int waitMs) {
    return readWaiting(buffer, max, waitMs);
}

// Drops the rest first, so that it cannot be taken for the start of the next reply. A plain read
// then fails with code 10, while a cutting one only notes the loss.
void Connection::gatherOverflowed(const char* cls) {
    discardInput(kCutQuietMs);
    if (!m_gatherCutting) bsdk::failCode(cls, "read", 10);
    m_gatherWasCut = true;
}

unsigned int Connection::readWaiting(unsigned char*, unsigned int, unsigned int) { return 0; }
