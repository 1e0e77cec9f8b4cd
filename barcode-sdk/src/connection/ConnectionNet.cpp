/*
 * Implements the network connection on top of a NetPortLibrary, which each object owns for its
 * whole life; a handle above 0 means an open port. ConnectionWIFI reuses the code through a
 * protected set of steps, discoverNet and connectNet, and differs in its log name and accepted
 * port type. Reads go through readWaiting and the shared direct and gather functions, whereas a
 * write hands the whole buffer to the library in one call. Discovery needs no open port and leaves
 * the stored record alone.
 */
#include "valdric/ConnectionNet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "connection/ConnectionIo.h"
#include "connection/PortLibraries.h"
#include "core/SdkLog.h"
#include "platform/Clock.h"

using namespace bsdk;
using platform::Clock;

namespace {
constexpr unsigned int kAnswerBuffer = 5120;
constexpr unsigned int kListBuffer = 10240;
constexpr size_t kAddressField = 64;
constexpr uint64_t kRoundPaceMs = 1000;  // one discovery round (both modes) a second at most
// After a printer answered, rounds that find no new one before the discovery ends: a printer
// that missed a round's call answers in one of the next.
constexpr int kQuietRoundsAfterFind = 2;
}  // namespace

ConnectionNet::ConnectionNet(tagPortInfoNet* record) : ConnectionNet(record, "ConnectionNet", PORT_TYPE_NET) {}

// m_className is passed on as a plain character pointer, so className has to outlive the object;
// the constructors here pass string literals.
ConnectionNet::ConnectionNet(tagPortInfoNet* record, const char* className, uint32_t portType)
    : m_className(className), m_portType(portType) {
    logIn(m_className, m_className);
    if (record) m_record = *record;
    m_library = new NetPortLibrary;  // code 4 leaves no object behind
    logOut(m_className, m_className);
}

ConnectionNet::~ConnectionNet() {
    logIn(m_className, (std::string("~") + m_className).c_str());
    // The port is closed before the library that owns the handle is deleted.
    if (m_handle > 0) m_library->ClosePort(m_handle);
    delete m_library;
}

void ConnectionNet::discoverDevice(char* buffer, unsigned int size, unsigned int* length) {
    discoverNet(buffer, size, length);
}

void ConnectionNet::discoverNet(char* buffer, unsigned int size, unsigned int* length) {
    const char* cls = "ConnectionNet";
    const char* op = "discoverDevice";
    logIn(cls, op);
    if (!buffer || size == 0 || !length) failCode(cls, op, 2);
    std::string list;  // "answer@answer@", each answer once
    // Turns '@' separators into terminators, then walks the answers as consecutive strings. The
    // walk stops after count answers, at an empty string or at the end of the buffer; a count of 0
    // or less adds nothing.
    auto collect = [&](char* answers, int count) {
        const size_t used = strnlen(answers, kAnswerBuffer - 1);
        for (size_t i = 0; i < used; ++i)
            if (answers[i] == '@') answers[i] = '\0';
        const char* p = answers;
        for (int i = 0; i < count && p < answers + kAnswerBuffer && *p; ++i) {
            std::string one(p, strnlen(p, answers + kAnswerBuffer - p));
            p += one.size() + 1;
            // The '@' on both sides makes the search match whole answers only: with "A12@" in the
            // list, "A1" is still new because "@A1@" does not occur in "@A12@".
            if (("@" + list).find("@" + one + "@") != std::string::npos) continue;
            // Stays below kListBuffer so that the final terminator still fits. A shorter answer
            // that follows may yet be added.
            if (list.size() + one.size() + 1 >= kListBuffer) continue;  // the list is full
            list += one + "@";
        }
    };
    char mode2[kAnswerBuffer] = {};
    char mode3[kAnswerBuffer] = {};
    const uint64_t deadline = Clock::tickMs() + m_discoverTimeout;
    int quietRounds = 0;
    do {
        const uint64_t roundStart = Clock::tickMs();
        const size_t before = list.size();
        std::memset(mode2, 0, sizeof mode2);
        collect(mode2, m_library->NetGetPrinterIP(mode2, 2));
        // The first mode may have used up the time; what it found is kept and reported below.
        if (Clock::tickMs() >= deadline) break;
        std::memset(mode3, 0, sizeof mode3);
        collect(mode3, m_library->NetGetPrinterIP(mode3, 3));
        // Until the time-out while nobody answered (a printer may still be coming up); once
        // some did, until a few rounds in a row found no one new.
        quietRounds = list.size() == before ? quietRounds + 1 : 0;
        // If round 1 finds a printer and rounds 2 and 3 find no new one, the count goes 0, 1, 2
        // and discovery ends. Empty rounds before the first answer do not end it, as the list must
        // hold something.
        if (!list.empty() && quietRounds >= kQuietRoundsAfterFind) break;
        // Rounds are paced: a port library that returns at once must not make this a busy loop
        // that knocks at every printer thousands of times.
        const uint64_t next = std::min<uint64_t>(roundStart + kRoundPaceMs, deadline);
        const uint64_t now = Clock::tickMs();
        if (next > now) Clock::sleepMs(static_cast<uint32_t>(next - now));
    } while (Clock::tickMs() < deadline);
    if (list.empty()) {
        *length = 0;
        failCode(cls, op, 12);
    }
    *length = static_cast<unsigned int>(list.size() + 1);
    // length already holds the needed size, terminator included, so the caller can provide a
    // larger buffer.
    if (size < *length) failCode(cls, op, 10);
    std::memcpy(buffer, list.c_str(), list.size() + 1);
    // The stored port record stays as it was: discovery only reports.
    logOut(cls, op);
}

void ConnectionNet::connect(tagPortInfo* record) { connectNet(record); }

void ConnectionNet::connectNet(tagPortInfo* record) {
    const char* op = "connect";
    logIn(m_className, op);
    if (m_connected) disconnect();
    if (record) {
        // Each class accepts only its own type: a Wi-Fi record is refused by ConnectionNet and a
        // network record by ConnectionWIFI.
        if (record->portType != m_portType) failCode(m_className, op, 2);
        m_record = record->info.net;
    }
    const std::string ip = io::fieldText(m_className, op, "IP", m_record.ip, sizeof m_record.ip, kAddressField);
    int handle = m_library->OpenPort(ip.c_str(), m_record.port, 0);
    // Results of 0 or less are failures, which fits the test for m_handle > 0 that the other
    // methods use for an open port.
    if (handle == -1 || handle == -2 || handle <= 0) fail(m_className, op, "f_OpenPort failed.", 3);
    m_handle = handle;
    setConnectedFlag(1);
    logOut(m_className, op);
}

void ConnectionNet::read(unsigned char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "read";
    logIn(m_className, op);
    io::checkRead(m_className, m_handle > 0, buffer, length);
    *length = 0;
    auto readWith = [&](unsigned int waitMs) {
        // waitMs is captured by value because the returned callback outlives the call of readWith
        // that made it.
        return [this, waitMs](unsigned char* b, unsigned int max) { return readWaiting(b, max, waitMs); };
    };
    if (size > 0) {
        // Both tries may wait the full time-out: at 2000 ms, a read that stays short can take
        // about 4100 ms with the pause between them. Nothing received is no error here and gives
        // length 0.
        io::directRead(m_className, buffer, size, length, readWith(m_readTimeout), readWith(m_readTimeout), false);
    } else {
        io::gatherRead(buffer, gatherRoom(), length, m_readTimeout, 1024, readWith(20),
                       [&] { gatherOverflowed(m_className); });
    }
    io::waitMs(m_waitAfterRead);
    logOut(m_className, op);
}

unsigned int ConnectionNet::readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs) {
    if (m_handle <= 0) return 0;
    const int n = m_library->ReadPort(m_handle, buffer, max, waitMs);
    // A negative result must not reach the unsigned count, where it would look like a huge number
    // of bytes; it becomes 0, the same as no input.
    return n > 0 ? static_cast<unsigned int>(n) : 0;
}

void ConnectionNet::write(const char* file_path) {
    io::writeFile(*this, m_className, m_handle > 0, file_path, m_waitAfterWrite);
}

void ConnectionNet::write(const unsigned char* data, unsigned int size, unsigned int* length) {
    const char* op = "write";
    logIn(m_className, op);
    io::checkWrite(m_className, m_handle > 0, data, size, length);
    int n = m_library->WritePort(m_handle, data, size, m_writeTimeout);
    if (n <= 0 || static_cast<unsigned int>(n) != size) {
        // A short send is a failure too: the printer would get half a command.
        *length = n > 0 ? static_cast<unsigned int>(n) : 0;
        fail(m_className, op, "f_WritePort failed.", 3);
    }
    *length = static_cast<unsigned int>(n);
    io::waitMs(m_waitAfterWrite);
    logOut(m_className, op);
}

void ConnectionNet::getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) {
    logIn(m_className, "getConnectionInfo");
    char text[256];
    // The precision bounds the read of the address field when it has no terminator. The values
    // come from the record, so this works on a closed port too.
    std::snprintf(text, sizeof text, "IP:%.64s, Port:%d", m_record.ip, static_cast<int>(m_record.port));
    io::connectionInfo(m_className, text, buffer, size, length);
    logOut(m_className, "getConnectionInfo");
}

void ConnectionNet::setReadTimeout(unsigned int ms) {
    // There is nothing to apply, because the time-out is handed to the library with each call; the
    // new value counts from the next read on.
    io::setTimeout(m_className, "setReadTimeout", m_handle > 0, ms, m_readTimeout, [] {});
}

void ConnectionNet::setWriteTimeout(unsigned int ms) {
    io::setTimeout(m_className, "setWriteTimeout", m_handle > 0, ms, m_writeTimeout, [] {});
}

void ConnectionNet::disconnect() {
    logIn(m_className, "disconnect");
    if (m_handle > 0) m_library->ClosePort(m_handle);
    // Must be reset, or the destructor would close the same handle again and reads would go on
    // using it.
    m_handle = 0;
    setConnectedFlag(0);
    logOut(m_className, "disconnect");
}

ConnectionWIFI::ConnectionWIFI(tagPortInfoNet* record) : ConnectionNet(record, "ConnectionWIFI", PORT_TYPE_WIFI) {}

void ConnectionWIFI::discoverDevice(char* buffer, unsigned int size, unsigned int* length) {
    logIn("ConnectionWIFI", "discoverDevice");
    // The inner step writes its own log lines under the name ConnectionNet, so a Wi-Fi discovery
    // shows up as two nested entries.
    discoverNet(buffer, size, length);
    logOut("ConnectionWIFI", "discoverDevice");
}

void ConnectionWIFI::connect(tagPortInfo* record) {
    logIn("ConnectionWIFI", "connect");
    // After this the connected flag is 0, so the same check inside connectNet finds nothing left
    // to close.
    if (m_connected) disconnect();
    connectNet(record);
    logOut("ConnectionWIFI", "connect");
}
