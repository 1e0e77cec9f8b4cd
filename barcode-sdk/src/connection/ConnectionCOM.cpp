/*
 * Drives a serial port through a ComDevice that connect creates and disconnect or the destructor
 * deletes; a non-null m_port is the sign of an open port. Reads ask how many bytes are queued
 * before taking them, either straight away for a given size or, for size 0, once the queue has
 * stopped growing. Writes go out in pieces through the shared io functions. Errors of the open,
 * settings, read and write calls are turned into the SDK's own codes.
 */
#include "valdric/ConnectionCOM.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "connection/ComDevice.h"
#include "connection/ConnectionIo.h"
#include "core/SdkLog.h"
#include "platform/Clock.h"

using namespace bsdk;
using platform::Clock;

namespace {

constexpr const char* kCls = "ConnectionCOM";

// The system error of a failed settings call as the port's codes: a dead handle 1, a refused
// value 2, anything else 3.
uint32_t settingsCode(int error) {
    if (error == EBADF) return 1;
    if (error == EINVAL) return 2;
    return 3;
}

[[noreturn]] void failCall(const char* op, const char* call, int error) {
    uint32_t code = settingsCode(error);
    fail(kCls, op, std::string(call) + " is " + codeName(code) + ".", code);
}

// The record numbers stop bits differently from the serial layer: 0 means one stop bit, and values
// above 2 fall back to the same.
int serialStopBits(uint32_t stopBits) {
    switch (stopBits) {
    case 1: return 3;  // one and a half
    case 2: return 2;
    default: return 1;
    }
}

}  // namespace

ConnectionCOM::ConnectionCOM(tagPortInfoCOM* record) {
    logIn(kCls, kCls);
    if (record) m_record = *record;
    logOut(kCls, kCls);
}

ConnectionCOM::~ConnectionCOM() {
    logIn(kCls, "~ConnectionCOM");
    delete m_port;
}

void ConnectionCOM::discoverDevice(char*, unsigned int, unsigned int*) { logIn(kCls, "discoverDevice"); }

void ConnectionCOM::connect(tagPortInfo* record) {
    const char* op = "connect";
    logIn(kCls, op);
    // The old port is closed before the new record is checked, so a refused record leaves the
    // connection closed.
    if (m_connected) disconnect();
    if (record) {
        if (record->portType != PORT_TYPE_COM) failCode(kCls, op, 2);
        m_record = record->info.com;
    }
    const std::string name = io::fieldText(kCls, op, "PortName", m_record.portName, sizeof m_record.portName, 8);
    const int parity = m_record.parity <= 4 ? static_cast<int>(m_record.parity) : 0;
    // The two sides number the modes the other way round: record value 1 becomes 2 and 2 becomes
    // 1, and other values become 0. A parity above 4 likewise becomes 0.
    const int flow = m_record.flowControl == 1 ? 2 : m_record.flowControl == 2 ? 1 : 0;
    auto* device = new ComDevice(name, m_record.baudRate, static_cast<int>(m_record.dataBits), parity,
                                 serialStopBits(m_record.stopBits), flow);
    try {
        device->port().openDevice();
    } catch (const std::exception&) {
        delete device;
        fail(kCls, op, "CreateFile failed.", 1);
    }
    // From here the port is open: a failing step closes it again rather than leaving it held.
    try {
        try {
            device->port().applyLineSettings();
        } catch (const serial::IOException& e) {
            failCall(op, "SetCommState", e.errorNumber());
        } catch (const std::invalid_argument&) {
            failCall(op, "SetCommState", EINVAL);
        }
        // DTR is raised for record values 0 and from 4 upwards, RTS only for 1, so 2 and 3 raise
        // neither.
        const bool dtr = m_record.flowControl == 0 || m_record.flowControl > 3;
        const bool rts = m_record.flowControl == 1;
        try {
            device->port().setModemLines(dtr, rts);
        } catch (const serial::IOException& e) {
            failCall(op, "SetCommState", e.errorNumber());
        }
        device->readConstant = 3000;
        device->writeConstant = 3000;
        device->applyTimeouts();
    } catch (ExceptionSDK*) {
        // SDK errors are thrown as pointers, hence the catch by pointer. m_port does not hold the
        // device yet, so nothing else would delete it.
        delete device;
        throw;
    }
    // Set last, so that the other methods see a port only when all its settings have been applied.
    m_port = device;
    setConnectedFlag(1);
    logOut(kCls, op);
}

void ConnectionCOM::read(unsigned char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "read";
    logIn(kCls, op);
    io::checkRead(kCls, m_port != nullptr, buffer, length);
    *length = 0;
    if (size > 0) {
        // An empty queue ends a sized read at once with length 0, without waiting for the read
        // time-out or pausing afterwards.
        if (queued() == 0) {
            logNote(kCls, op, "cs.cbInQue is 0.");
            logOut(kCls, op);
            return;
        }
        *length = static_cast<unsigned int>(readQueued(buffer, size));
    } else {
        const unsigned int room = gatherRoom();
        const uint64_t deadline = Clock::tickMs() + m_readTimeout;
        // The bytes stay queued while only their number is watched; the read follows when it stops
        // growing. Before scaling, the quiet window is 100 ms, or 500 ms once 51 bytes are queued:
        // 20 bytes end the wait about 100 ms after the last growth, 60 bytes about 500 ms after
        // it.
        uint64_t window = Clock::scaled(100);
        uint64_t quietEnd = Clock::tickMs() + window;
        size_t largest = 0;
        for (;;) {
            size_t q = queued();
            Clock::sleepMs(10);
            const uint64_t now = Clock::tickMs();
            if (q > largest) {
                largest = q;
                if (largest >= 51) window = Clock::scaled(500);
                quietEnd = now + window;
            } else if (q > 0 && now >= quietEnd) {
                // Silence counts only when something is queued; with an empty queue the loop goes
                // on until the read time-out.
                break;
            }
            if (now >= deadline) break;
        }
        if (largest == 0) {
            logNote(kCls, op, "cs.cbInQue is 0.");
            logOut(kCls, op);
            return;
        }
        // The reply is bounded by the caller's buffer: never read more than the room given.
        *length = static_cast<unsigned int>(readQueued(buffer, std::min<size_t>(largest, room)));
        // With room for 512 bytes and 600 queued, length is already 512 here and the other 88 are
        // dropped. A plain read then fails with code 10, a cutting one returns the 512.
        if (largest > room) gatherOverflowed(kCls);
    }
    if (*length > 0) io::waitMs(m_waitAfterRead);
    logOut(kCls, op);
}

size_t ConnectionCOM::queued() {
    try {
        return m_port->port().bytesWaiting();
    } catch (const std::exception&) {
        fail(kCls, "read", "ClearCommError failed.", 3);
    }
}

size_t ConnectionCOM::readQueued(unsigned char* buffer, size_t n) {
    try {
        return m_port->port().read(buffer, n);
    } catch (const std::exception&) {
        fail(kCls, "read", "ReadFile failed.", 3);
    }
}

// Sleeps for the whole wait only when nothing is queued, then looks once more. Asking for no more
// than is queued keeps the port's read from waiting for bytes that have not come.
unsigned int ConnectionCOM::readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) {
    if (!m_port) return 0;
    size_t q = queued();
    if (q == 0) {
        Clock::sleepMs(waitMs);
        q = queued();
    }
    return q == 0 ? 0 : static_cast<unsigned int>(readQueued(buffer, std::min<size_t>(q, max)));
}

void ConnectionCOM::write(const char* file_path) { io::writeFile(*this, kCls, m_port != nullptr, file_path, m_waitAfterWrite); }

void ConnectionCOM::write(const unsigned char* data, unsigned int size, unsigned int* length) {
    const char* op = "write";
    logIn(kCls, op);
    io::checkWrite(kCls, m_port != nullptr, data, size, length);
    // A piece that comes back short, or as 0 after an exception, makes writePieces fail with code
    // 3; length then tells how much went out.
    io::writePieces(kCls, data, size, length, [&](const unsigned char* piece, unsigned int n) -> unsigned int {
        try {
            return static_cast<unsigned int>(m_port->port().write(piece, n));
        } catch (const std::exception&) {
            return 0;  // a peer that went away: the short piece fails below
        }
    });
    io::waitMs(m_waitAfterWrite);
    logOut(kCls, op);
}

void ConnectionCOM::getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) {
    logIn(kCls, "getConnectionInfo");
    char text[256];
    // The precision takes at most eight characters, so a name without a terminator is not read
    // past them. The text comes from the stored record and needs no open port.
    std::snprintf(text, sizeof text, "PortName:%.8s, Baudrate:%d, Data bits:%d, StopPrint bits:%d, Parity:%d, Flow control:%d",
                  m_record.portName, static_cast<int>(m_record.baudRate), static_cast<int>(m_record.dataBits),
                  static_cast<int>(m_record.stopBits), static_cast<int>(m_record.parity),
                  static_cast<int>(m_record.flowControl));
    io::connectionInfo(kCls, text, buffer, size, length);
    logOut(kCls, "getConnectionInfo");
}

// The port takes both time-outs in one record, so each setter passes the other's current value
// along; otherwise changing one would overwrite the other.
void ConnectionCOM::writeTimeouts(const char* op, unsigned int readConstant, unsigned int writeConstant) {
    m_port->readConstant = readConstant;
    m_port->writeConstant = writeConstant;
    m_port->applyTimeouts();
    (void)op;
}

void ConnectionCOM::setReadTimeout(unsigned int ms) {
    // The callback runs only after io::setTimeout has found the port open. Reading
    // m_port->writeConstant outside it would dereference null on a closed port.
    io::setTimeout(kCls, "setReadTimeout", m_port != nullptr, ms, m_readTimeout,
                   [&] { writeTimeouts("setReadTimeout", ms, m_port->writeConstant); });
}

void ConnectionCOM::setWriteTimeout(unsigned int ms) {
    io::setTimeout(kCls, "setWriteTimeout", m_port != nullptr, ms, m_writeTimeout,
                   [&] { writeTimeouts("setWriteTimeout", m_port->readConstant, ms); });
}

// Works on a closed port too, since deleting null does nothing. m_port must be cleared because the
// other methods test it and the destructor deletes it again.
void ConnectionCOM::disconnect() {
    logIn(kCls, "disconnect");
    delete m_port;
    m_port = nullptr;
    setConnectedFlag(0);
    logOut(kCls, "disconnect");
}
