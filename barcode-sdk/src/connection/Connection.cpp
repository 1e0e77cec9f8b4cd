#include "valdric/Connection.h"

Connection::Connection() = default;
Connection::~Connection() = default;

unsigned int Connection::getReadTimeout() const { return m_readTimeout; }
unsigned int Connection::getWriteTimeout() const { return m_writeTimeout; }
unsigned int Connection::getWaitTimeAfterRead() const { return m_waitAfterRead; }
unsigned int Connection::getWaitTimeAfterWrite() const { return m_waitAfterWrite; }
unsigned int Connection::getDiscoverDeviceTimeout() const { return m_discoverTimeout; }
unsigned int Connection::isConnected() const { return m_connected; }
void Connection::setWaitTimeAfterRead(unsigned int ms) { m_waitAfterRead = ms; }
void Connection::setWaitTimeAfterWrite(unsigned int ms) { m_waitAfterWrite = ms; }
void Connection::setDiscoverDeviceTimeout(unsigned int ms) { m_discoverTimeout = ms; }
void Connection::setConnectedFlag(unsigned int connected) { m_connected = connected; }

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
