// The query services of the builder base: ask on a quiet line, wait, gather the reply into a
// buffer of Connection::kReplyBufferSize bytes. Every read is bounded by the room left in that
// buffer, and a reply longer than it has its rest read and dropped, so that the next question
// gets its own answer.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "builder/UnaskedReports.h"
#include "core/MallocBuffer.h"
#include "core/SdkLog.h"
#include "platform/Clock.h"
#include "valdric/CommandMethord.h"
#include "valdric/Connection.h"
#include "valdric/Printer.h"

using platform::Clock;

namespace {

constexpr unsigned int kBuffer = Connection::kReplyBufferSize;
constexpr unsigned int kRoom = Connection::kGatherLimit;  // one byte stays zero after the reply
constexpr uint64_t kListingWaitMs = 90000;
// Quiet after which nothing more of an earlier exchange is on its way: a question waits that
// long on a silent line before it is asked.
constexpr unsigned int kStaleQuietMs = 20;
// The rest of a reply whose end is known (the host status, its three lines) is awaited this long
// after the reply's gather read: a printer answering in pieces has sent it whole by then, and
// one that is silent or answers something else costs no more, whatever the read time-out.
constexpr uint32_t kRestOfReplyMs = 1000;
constexpr unsigned int kArrivingPollMs = 10;  // one wait for more of it

using Reply = bsdk::MallocBuffer;
using Ended = std::function<bool(const unsigned char* reply, unsigned int length)>;
// Where the answer at the start of a reply ends, its closing bytes included; 0 while it has not
// (see CommandMethord::AnswerEnd).
using End = std::function<unsigned int(const unsigned char* reply, unsigned int length)>;

Reply newReply() {
    auto* p = static_cast<unsigned char*>(std::calloc(kBuffer, 1));
    if (!p) bsdk::raise(8);
    return Reply(p);
}

// Asks and waits before the reply is read; the reply's buffer.
Reply ask(CommandMethord& builder, const char* text, uint32_t pauseMs) {
    Reply reply = newReply();
    builder.askPrinter(text);
    Clock::sleepMs(pauseMs);
    return reply;
}

bool contains(const unsigned char* text, unsigned int length, const char* what) {
    return std::string_view(reinterpret_cast<const char*>(text), length).find(what) != std::string_view::npos;
}

// An answer that closes with marker (and the CR LF right after it, where one follows).
End closedBy(const char* marker) {
    return [marker](const unsigned char* reply, unsigned int length) -> unsigned int {
        const std::string_view text(reinterpret_cast<const char*>(reply), length);
        const size_t at = text.find(marker);
        if (at == std::string_view::npos) return 0;
        const size_t end = at + std::strlen(marker);
        return static_cast<unsigned int>(text.compare(end, 2, "\r\n") == 0 ? end + 2 : end);
    };
}

// One reply being gathered into its buffer: an answer whose end end tells (no end: the answer
// runs to the reply's end), with the reports the printer sent on its own just ahead of it or
// right behind it set aside. With cut null a reply longer than the buffer is code 10; else it is
// cut there and *cut raised. Either way its rest is read and dropped.
class Gathering {
public:
    Gathering(CommandMethord& builder, unsigned char* buffer, bool* cut, End end)
        : m_builder(builder), m_buf(buffer), m_cut(cut), m_end(std::move(end)) {
        if (m_cut) *m_cut = false;
    }

    // One gather read into the room left: the bytes that came.
    unsigned int once() {
        unsigned int n = 0;
        if (m_cut) {
            bool now = false;
            m_builder.readReplyCut(m_buf + m_total, kRoom - m_total, &n, &now);
            if (now) m_wasCut = *m_cut = true;
        } else {
            m_builder.readReply(m_buf + m_total, kRoom - m_total, &n);
        }
        return settle(n);
    }

    // Gathers until ended says the reply is whole, the reply was cut, or waitMs passed since the
    // first read (since the last bytes came, with fromLastBytes).
    void until(const Ended& ended, uint64_t waitMs, bool fromLastBytes) {
        uint64_t start = Clock::tickMs();
        while (!m_wasCut && !ended(m_buf, m_total)) {
            if (m_total == kRoom) {
                restAfterFullBuffer();
                return;
            }
            if (Clock::tickMs() - start >= waitMs) return;
            if (once() > 0 && fromLastBytes) start = Clock::tickMs();
        }
    }

    // Reads what arrives until ended says the reply is whole or waitMs passed; every wait for
    // bytes is short, whatever the port's read time-out.
    void rest(const Ended& ended, uint64_t waitMs) {
        Connection* connection = m_builder.getPrinter()->getConnection();
        const uint64_t start = Clock::tickMs();
        while (!ended(m_buf, m_total)) {
            if (m_total == kRoom) {
                restAfterFullBuffer();
                return;
            }
            const uint64_t passed = Clock::tickMs() - start;
            if (passed >= waitMs) return;
            const uint64_t wait = std::min<uint64_t>(kArrivingPollMs, waitMs - passed);
            settle(connection->readArriving(m_buf + m_total, kRoom - m_total, static_cast<unsigned int>(wait)));
        }
    }

    // The reply is read: what follows its answer is set aside. Its length.
    unsigned int finish() {
        m_total = m_builder.setAsideAfterAnswer(m_buf, m_total, m_end ? m_end(m_buf, m_total) : 0);
        return m_total;
    }

    // Whether the answer has come whole, as its end tells.
    Ended answerWhole() const {
        return [this](const unsigned char* r, unsigned int n) { return m_end && m_end(r, n) > 0; };
    }

private:
    // n bytes came after the reply so far: until its answer has begun, the reports the printer
    // sent ahead of it go aside (one may have begun in an earlier read). The bytes the reply
    // grew by.
    unsigned int settle(unsigned int n) {
        const unsigned int before = m_total;
        m_total += n;
        if (!m_begun) m_total = m_builder.setAsideBeforeAnswer(m_buf, m_total, &m_begun);
        return m_total > before ? m_total - before : 0;
    }

    // The buffer is full and the reply has not ended: what still comes is its rest.
    void restAfterFullBuffer() {
        if (m_builder.getPrinter()->getConnection()->discardInput(Connection::kCutQuietMs) == 0) return;
        if (!m_cut) bsdk::failCode("CommandMethord", "readReply", 10);
        m_wasCut = *m_cut = true;
    }

    CommandMethord& m_builder;
    unsigned char* m_buf;
    bool* m_cut;
    End m_end;
    unsigned int m_total = 0;
    bool m_begun = false;  // the answer's first byte came
    bool m_wasCut = false;
};

}  // namespace

void CommandMethord::askPrinter(const char* text) {
    Connection* connection = m_printer->getConnection();
    unsigned long dropped = 0;
    if (m_unasked) {
        unsigned long aside = 0;
        const uint64_t link = connection->link();
        dropped = connection->discardInput(kStaleQuietMs, [&](const unsigned char* bytes, unsigned int n) {
            aside += m_unasked->setAsideDropped(bytes, n, link);
        });
        m_unasked->endDropped();
        dropped -= aside;
    } else {
        dropped = connection->discardInput(kStaleQuietMs);
    }
    if (dropped)
        bsdk::logNote("CommandMethord", "askPrinter",
                      (std::to_string(dropped) + " bytes nobody asked for dropped.").c_str());
    unsigned int written = 0;
    writeCommandText(text, static_cast<unsigned int>(std::strlen(text)), &written);
}

unsigned int CommandMethord::queryHexValue(const char* text) {
    Reply reply = ask(*this, text, 50);
    Gathering g(*this, reply.get(), nullptr, &settingAnswerEnd);
    g.once();
    const unsigned int n = g.finish();
    const char* start = reinterpret_cast<const char*>(reply.get()) + (n >= 7 ? n - 6 : 0);
    // A reply without a hexadecimal number is no setting value.
    while (*start && std::isspace(static_cast<unsigned char>(*start))) ++start;
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 16);
    if (end == start) bsdk::failCode("CommandMethord", "queryHexValue", 17);
    return static_cast<unsigned int>(value);
}

unsigned char* CommandMethord::queryText(const char* text, unsigned int* length, bool* cut, AnswerEnd end) {
    Reply reply = ask(*this, text, 100);
    Gathering g(*this, reply.get(), cut, end);
    g.once();
    const unsigned int n = g.finish();
    if (length) *length = n;
    return reply.release();
}

unsigned char* CommandMethord::queryWhole(const char* text, unsigned int* length, AnswerEnd end) {
    Reply reply = ask(*this, text, 100);
    Gathering g(*this, reply.get(), nullptr, end);
    g.once();
    g.rest(g.answerWhole(),
           std::min<uint64_t>(Clock::scaled(kRestOfReplyMs), m_printer->getConnection()->getReadTimeout()));
    const unsigned int n = g.finish();
    if (length) *length = n;
    return reply.release();
}

unsigned char* CommandMethord::queryUntilTimeout(const char* text, unsigned int* length, bool* cut) {
    Reply reply = ask(*this, text, 100);
    unsigned char* buf = reply.get();
    Gathering g(*this, buf, cut, nullptr);
    g.until([](const unsigned char* r, unsigned int n) { return contains(r, n, "\r\n"); },
            Clock::scaled(kListingWaitMs), false);
    const long lines = std::strtol(reinterpret_cast<const char*>(buf), nullptr, 10);
    g.until(
        [lines](const unsigned char* r, unsigned int n) {
            long feeds = 0;
            for (unsigned int i = 0; i < n; ++i) feeds += r[i] == '\n';
            return feeds >= lines + 1;
        },
        Clock::scaled(kListingWaitMs), false);
    const unsigned int n = g.finish();
    if (length) *length = n;
    return reply.release();
}

unsigned char* CommandMethord::queryUntilMarker(const char* text, unsigned int* length, const char* marker,
                                                bool* cut) {
    Reply reply = ask(*this, text, 100);
    Gathering g(*this, reply.get(), cut, closedBy(marker));
    g.until(g.answerWhole(), Clock::scaled(kListingWaitMs), true);
    const unsigned int n = g.finish();
    if (length) *length = n;
    return reply.release();
}
