// The transport to one printer: discovery, connect, reads, writes, time-outs. Every operation
// runs on the caller's thread, blocks for its port I/O, takes no lock (one thread at a time per
// connection) and throws an ExceptionSDK pointer on failure.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>

#include "valdric/ExceptionSDK.h"
#include "valdric/PortInfo.h"
#include "valdric/SdkExport.h"

class VALDRIC_API Connection {
public:
    // Callers of the gather read hand buffers of this size; a reply may fill all but one byte.
    static constexpr unsigned int kReplyBufferSize = 10240;
    static constexpr unsigned int kGatherLimit = kReplyBufferSize - 1;

    Connection();
    virtual ~Connection();
    // A connection owns its port: copies would close or release it twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Slot order is part of the interface: append only.
    virtual void discoverDevice(char* buffer, unsigned int size, unsigned int* length) = 0;
    // record null: the copy kept by the object. Codes 1, 2, 3, 4, 12 (see the classes).
    virtual void connect(tagPortInfo* record) = 0;
    // size > 0: direct read of at most size bytes; size 0: gather read (collect until the printer
    // falls silent, at most kGatherLimit bytes or the room given to readGather; more is code 10).
    virtual void read(unsigned char* buffer, unsigned int size, unsigned int* length) = 0;
    // Sends a whole regular file (codes 1, 5, 6, 7 and those of the byte write).
    virtual void write(const char* file_path) = 0;
    // Sends size bytes; *length is the running total. Code 1 closed, 2 bad arguments, 3 short.
    virtual void write(const unsigned char* data, unsigned int size, unsigned int* length) = 0;
    virtual void getConnectionInfo(char* buffer, unsigned int size, unsigned int* length) = 0;
    virtual void setReadTimeout(unsigned int ms) = 0;
    virtual void setWriteTimeout(unsigned int ms) = 0;
    // The port classes keep these three values as given (no check, no line).
    virtual void setWaitTimeAfterRead(unsigned int ms);
    virtual void setWaitTimeAfterWrite(unsigned int ms);
    virtual void setDiscoverDeviceTimeout(unsigned int ms);
    virtual void disconnect() = 0;

    unsigned int getReadTimeout() const;
    unsigned int getWriteTimeout() const;
    unsigned int getWaitTimeAfterRead() const;
    unsigned int getWaitTimeAfterWrite() const;
    unsigned int getDiscoverDeviceTimeout() const;
    unsigned int isConnected() const;
    // Which connection to which printer this is: a new value at every connect and disconnect,
    // never one that another connection of the process had, so that what was kept of what one
    // printer sent is not taken for another's. Any thread.
    uint64_t link() const;

    // A gather read (read with size 0) that may fill at most room bytes of buffer (capped at
    // kGatherLimit); a reply longer than that is code 10, after its rest was read and dropped
    // until the printer fell silent. The query services pass the room left.
    void readGather(unsigned char* buffer, unsigned int room, unsigned int* length);
    // The same, but a reply longer than room is cut instead: what fits is kept, the rest is read
    // and dropped until the printer falls silent, and *cut tells whether that happened.
    void readGatherCut(unsigned char* buffer, unsigned int room, unsigned int* length, bool* cut);
    // Reads and drops what the printer sent and nobody is reading for, until the line has been
    // quiet for quietMs (after the time scale); the read time-out bounds it. The bytes dropped.
    // Blocks that long; throws the port's read failures; writes no log line.
    unsigned long discardInput(unsigned int quietMs);
    // The same, handing every piece read to seen before it is dropped.
    unsigned long discardInput(unsigned int quietMs,
                               const std::function<void(const unsigned char* bytes, unsigned int length)>& seen);
    // Bytes waiting or arriving within waitMs, at most max of them; 0 for none. For the rest of
    // a reply whose end its reader knows: a short wait whatever the read time-out. Throws the
    // port's read failures; writes no log line.
    unsigned int readArriving(unsigned char* buffer, unsigned int max, unsigned int waitMs);

    // Quiet that ends the reading and dropping of the rest of a reply cut at its buffer: the
    // gather read's window after a long burst, which such a reply has been.
    static constexpr unsigned int kCutQuietMs = 500;

protected:
    void setConnectedFlag(unsigned int connected);
    // The room of the gather read in progress.
    unsigned int gatherRoom() const { return m_gatherRoom; }
    // A gather read that met more bytes than its room: drops the rest of the reply until the
    // printer falls silent, then cuts the read (readGatherCut) or throws code 10 with the error
    // line of cls. The one way every port kind ends such a read, so the line stays in step.
    void gatherOverflowed(const char* cls);
    // Bytes waiting or arriving within waitMs, at most max of them; 0 for none (and for a closed
    // port). Each port kind reads its own way; the base has no port.
    virtual unsigned int readWaiting(unsigned char* buffer, unsigned int max, unsigned int waitMs);

    unsigned int m_connected = 0;
    unsigned int m_readTimeout = 90000;
    unsigned int m_writeTimeout = 3000;
    unsigned int m_waitAfterRead = 0;
    unsigned int m_waitAfterWrite = 0;
    unsigned int m_discoverTimeout = 18000;

private:
    void gather(unsigned char* buffer, unsigned int room, unsigned int* length, bool cutting);

    std::atomic<uint64_t> m_link{0};
    unsigned int m_gatherRoom = kGatherLimit;
    bool m_gatherCutting = false;
    bool m_gatherWasCut = false;
};
