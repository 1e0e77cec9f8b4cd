/*
 * Gives the port classes one behaviour for argument checks, writes, reads, time-out setters and
 * description texts. A port passes its class name for log and errors and a callback for the actual
 * transfer, while the functions here do the splitting, waiting and limiting. They keep no state;
 * results go out through the caller's length and field. The piece, direct and gather functions use
 * their pointers unchecked, so checkRead or checkWrite has to run first.
 */
#include "connection/ConnectionIo.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/SdkLog.h"
#include "core/Seams.h"
#include "platform/Clock.h"
#include "platform/RegularFile.h"

namespace bsdk::io {

using platform::Clock;

// The order decides which code is reported when several things are wrong: a closed port comes
// before a null buffer.
void checkRead(const char* cls, bool open, const unsigned char* buffer, const unsigned int* length) {
    if (!open) fail(cls, "read", "handle_port is NULL.", 1);
    if (!buffer) fail(cls, "read", "receive_buf is NULL.", 9);
    if (!length) fail(cls, "read", "real_read_len is invalid.", 2);
}

void checkWrite(const char* cls, bool open, const void* data, unsigned int size, const unsigned int* length) {
    if (!open) fail(cls, "write", "handle_port is NULL.", 1);
    if (!data || size == 0 || !length) failCode(cls, "write", 2);
}

void writePieces(const char* cls, const unsigned char* data, unsigned int size, unsigned int* length,
                 const WritePiece& piece) {
    *length = 0;
    // A size of 2500 gives two pieces of 1024 and a rest of 452. length serves as the offset of
    // the next piece and is raised before the check, so after a failure it still holds the count
    // written.
    unsigned int whole = size / kPiece, rest = size % kPiece;
    for (unsigned int i = 0; i < whole; ++i) {
        seams::pieceWritten(cls, kPiece);
        unsigned int n = piece(data + *length, kPiece);
        *length += n;
        if (n != kPiece) fail(cls, "write", "real_write_len != BytesOnce.", 3);
    }
    if (rest) {
        seams::pieceWritten(cls, rest);
        unsigned int n = piece(data + *length, rest);
        *length += n;
        if (n != rest) fail(cls, "write", "real_write_len != Remain.", 3);
    }
}

void writeFile(Connection& self, const char* cls, bool open, const char* path, unsigned int wait) {
    const char* op = "write(File)";
    logIn(cls, op);
    if (!open) fail(cls, op, "handle_port is NULL.", 1);
    if (!path) fail(cls, op, "file_name is NULL.", 6);
    if (!*path) fail(cls, op, "file_name is invalid.", 6);
    std::vector<uint8_t> content;
    // Directories, FIFOs and devices are refused before they are opened: nothing blocks.
    switch (platform::RegularFile::read(path, int64_t(1) << 31, content)) {
    case platform::RegularFile::Result::Ok: break;
    case platform::RegularFile::Result::Missing: fail(cls, op, "CreateFile failed.", 6);
    case platform::RegularFile::Result::TooLarge: fail(cls, op, "GetFileSize failed.", 7);
    case platform::RegularFile::Result::NotRegular:
    case platform::RegularFile::Result::Unreadable: fail(cls, op, "CreateFile failed.", 5);
    case platform::RegularFile::Result::ReadFailed: fail(cls, op, "ReadFile failed.", 7);
    }
    unsigned int written = 0;
    try {
        self.write(content.data(), static_cast<unsigned int>(content.size()), &written);
    } catch (ExceptionSDK* e) {
        logError(cls, op, "write failed.");
        throw;
    }
    waitMs(wait);
    logOut(cls, op);
}

void directRead(const char* cls, unsigned char* buffer, unsigned int size, unsigned int* length,
                const ReadSome& first, const ReadSome& again, bool emptyIsError) {
    std::vector<unsigned char> work(size);
    unsigned int got = first(work.data(), size);
    // The bytes land in a work buffer first, so the count is checked before the caller's buffer is
    // touched.
    if (got > size) failCode(cls, "read", 10);
    std::memcpy(buffer, work.data(), got);
    if (got < size) {
        Clock::sleepMs(100);
        unsigned int more = again(work.data(), size);
        // The second read may bring up to size bytes again, so the sum needs its own check: for
        // size 10, reads of 6 and 6 make 12 and fail with code 10.
        if (got + more > size) failCode(cls, "read", 10);
        std::memcpy(buffer + got, work.data(), more);
        got += more;
    }
    if (got == 0 && emptyIsError) fail(cls, "read", "ReadFile failed.", 3);
    *length = got;
}

void gatherRead(unsigned char* buffer, unsigned int room, unsigned int* length, unsigned int timeoutMs,
                unsigned int chunk, const ReadSome& read, const std::function<void()>& overflowed) {
    std::vector<unsigned char> work(chunk);
    const uint64_t start = Clock::tickMs();
    const uint64_t deadline = start + timeoutMs;
    uint64_t window = Clock::scaled(100);
    // The window already runs before the first byte, so a silent port ends the read after about
    // 100 ms, not only at the deadline.
    uint64_t quietEnd = start + window;
    unsigned int total = 0;
    while (Clock::tickMs() < deadline) {
        unsigned int n = read(work.data(), chunk);
        if (n > 0) {
            // With room for 1500, reads of 1024 and 600 keep 1024 and 476, and the 124 left over
            // trigger overflowed. Filling the room exactly is no overflow; only a further byte is.
            const unsigned int kept = std::min(n, room - total);
            std::memcpy(buffer + total, work.data(), kept);
            total += kept;
            if (kept < n) {
                overflowed();
                break;
            }
            // The window stays wide for the rest of the read, even when later reads are small.
            if (n >= 101) window = Clock::scaled(500);
            quietEnd = Clock::tickMs() + window;
        } else if (Clock::tickMs() >= quietEnd) {
            break;
        }
        Clock::sleepMs(10);
    }
    *length = total;
}

void setTimeout(const char* cls, const char* op, bool open, unsigned int ms, unsigned int& field,
                const std::function<void()>& apply) {
    logIn(cls, op);
    if (!open) fail(cls, op, "handle_port is NULL.", 1);
    if (ms == 0) fail(cls, op, "timeout is invalid.", 2);
    // Comes before the field is set, so a throwing apply leaves the old time-out in place.
    apply();
    field = ms;
    logOut(cls, op);
}

void connectionInfo(const char* cls, const std::string& text, char* buffer, unsigned int size, unsigned int* length) {
    const char* op = "getConnectionInfo";
    if (!buffer || size == 0 || !length) failCode(cls, op, 2);
    // "PortName:LPT1" has 13 characters and gives length 14. length is set before the size check,
    // so a caller refused with code 10 learns the size it needs.
    std::string cut = text.substr(0, 255);
    *length = static_cast<unsigned int>(cut.size() + 1);
    if (size < *length) failCode(cls, op, 10);
    std::memcpy(buffer, cut.c_str(), cut.size() + 1);
}

std::string fieldText(const char* cls, const char* op, const char* what, const char* source, size_t maxSource,
                      size_t fieldSize) {
    size_t n = strnlen(source, maxSource);
    // A count equal to maxSource means that no terminator was found. With a fieldSize of 8, seven
    // characters pass and eight are refused.
    if (n >= fieldSize || n == maxSource) fail(cls, op, std::string(what) + " is invalid.", 2);
    return std::string(source, n);
}

void waitMs(unsigned int ms) {
    if (ms > 0) Clock::sleepMs(ms);
}

}  // namespace bsdk::io
