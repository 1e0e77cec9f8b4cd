// The query services of the builder base: send a query, wait, gather the reply into a buffer of
// Connection::kReplyBufferSize bytes. Every read is bounded by the room left in that buffer.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/SdkLog.h"
#include "platform/Clock.h"
#include "valdric/CommandMethord.h"
#include "valdric/Connection.h"
#include "core/MallocBuffer.h"

using platform::Clock;

namespace {

constexpr unsigned int kBuffer = Connection::kReplyBufferSize;
constexpr unsigned int kRoom = Connection::kGatherLimit;  // one byte stays zero after the reply
constexpr uint64_t kListingWaitMs = 90000;

using Reply = bsdk::MallocBuffer;

Reply newReply() {
    auto* p = static_cast<unsigned char*>(std::calloc(kBuffer, 1));
    if (!p) bsdk::raise(8);
    return Reply(p);
}

// Writes a query and waits before its reply is read; the reply's buffer.
Reply ask(CommandMethord& builder, const char* text) {
    Reply reply = newReply();
    unsigned int written = 0;
    builder.writeCommandText(text, static_cast<unsigned int>(std::strlen(text)), &written);
    Clock::sleepMs(100);
    return reply;
}

// One gather read into the room left in a reply's buffer; with cut, a longer reply is cut there
// and *cut raised.
void gatherInto(CommandMethord& builder, unsigned char* at, unsigned int room, unsigned int* n, bool* cut) {
    if (!cut) {
        builder.readReply(at, room, n);
        return;
    }
    bool now = false;
    builder.readReplyCut(at, room, n, &now);
    *cut = *cut || now;
}

bool contains(const unsigned char* text, unsigned int length, const char* what) {
    return std::string_view(reinterpret_cast<const char*>(text), length).find(what) != std::string_view::npos;
}

}  // namespace

unsigned int CommandMethord::queryHexValue(const char* text) {
    unsigned int written = 0;
    writeCommandText(text, static_cast<unsigned int>(std::strlen(text)), &written);
    Clock::sleepMs(50);
    Reply reply = newReply();
    unsigned int n = 0;
    readReply(reply.get(), kRoom, &n);
    const char* start = reinterpret_cast<const char*>(reply.get()) + (n >= 7 ? n - 6 : 0);
    // A reply without a hexadecimal number is no setting value.
    while (*start && std::isspace(static_cast<unsigned char>(*start))) ++start;
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 16);
    if (end == start) bsdk::failCode("CommandMethord", "queryHexValue", 17);
    return static_cast<unsigned int>(value);
}

unsigned char* CommandMethord::queryText(const char* text, unsigned int* length, bool* cut) {
    if (cut) *cut = false;
    Reply reply = ask(*this, text);
    unsigned int n = 0;
    gatherInto(*this, reply.get(), kRoom, &n, cut);
    if (length) *length = n;
    return reply.release();
}

unsigned char* CommandMethord::queryUntilTimeout(const char* text, unsigned int* length, bool* cut) {
    if (cut) *cut = false;
    Reply reply = ask(*this, text);
    unsigned char* buf = reply.get();
    unsigned int total = 0;
    uint64_t start = Clock::tickMs();
    while (Clock::tickMs() - start < Clock::scaled(kListingWaitMs) && total < kRoom) {
        unsigned int n = 0;
        gatherInto(*this, buf + total, kRoom - total, &n, cut);
        total += n;
        if (n > 0 && contains(buf, total, "\r\n")) break;
    }
    const long lines = std::strtol(reinterpret_cast<const char*>(buf), nullptr, 10);
    start = Clock::tickMs();
    while (Clock::tickMs() - start < Clock::scaled(kListingWaitMs) && total < kRoom) {
        long feeds = 0;
        for (unsigned int i = 0; i < total; ++i) feeds += buf[i] == '\n';
        if (feeds >= lines + 1) break;
        unsigned int n = 0;
        gatherInto(*this, buf + total, kRoom - total, &n, cut);
        total += n;
    }
    if (length) *length = total;
    return reply.release();
}

unsigned char* CommandMethord::queryUntilMarker(const char* text, unsigned int* length, const char* marker,
                                                bool* cut) {
    if (cut) *cut = false;
    Reply reply = ask(*this, text);
    unsigned char* buf = reply.get();
    unsigned int total = 0;
    uint64_t start = Clock::tickMs();
    while (total < kRoom) {
        unsigned int n = 0;
        gatherInto(*this, buf + total, kRoom - total, &n, cut);
        if (n > 0) {
            start = Clock::tickMs();
            total += n;
            if (contains(buf, total, marker)) break;
        }
        if (Clock::tickMs() - start >= Clock::scaled(kListingWaitMs)) break;
    }
    if (length) *length = total;
    return reply.release();
}
