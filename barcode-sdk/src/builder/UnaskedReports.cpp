/*
 * Separates whole reports from the other bytes of a buffer and queues them for take. The
 * recogniser passed to the constructor decides what a report is; the setAside methods differ in
 * where they look for one. Removed bytes are closed up in place and the freed end is zeroed, so
 * callers must go on with the returned length. The queue and the carried tail have separate locks,
 * and m_carryLock is taken before m_lock where both are held.
 */
#include "builder/UnaskedReports.h"

#include <algorithm>
#include <cstring>

#include "core/SdkLog.h"

unsigned int UnaskedReports::setAside(unsigned char* bytes, unsigned int length, uint64_t link) {
    unsigned int kept = 0;
    for (unsigned int i = 0; i < length;) {
        const long whole = m_recognise(bytes + i, length - i);
        if (whole > 0) {
            keep(std::string(reinterpret_cast<const char*>(bytes + i), static_cast<size_t>(whole)), link);
            i += static_cast<unsigned int>(whole);
            continue;
        }
        // kept never passes i, so the copy cannot overwrite bytes that are still to be examined.
        bytes[kept++] = bytes[i++];
    }
    if (kept < length) std::memset(bytes + kept, 0, length - kept);
    return kept;
}

unsigned int UnaskedReports::setAsideLeading(unsigned char* bytes, unsigned int length, uint64_t link, bool* begun) {
    const unsigned int end = reportsFrom(bytes, length, 0);
    // A partial report may still become whole; anything else begins the answer.
    if (end < length && m_recognise(bytes + end, length - end) == kNone) *begun = true;
    return moveOut(bytes, length, 0, end, link);
}

// With answerEnd, bytes behind the reports may remain in the reply. Without it, a run of reports
// counts only if it reaches the last byte, and the earliest such run is taken.
unsigned int UnaskedReports::setAsideTrailing(unsigned char* bytes, unsigned int length,
                                              std::optional<unsigned int> answerEnd, uint64_t link) {
    unsigned int from = length;
    if (answerEnd) {
        from = std::min(*answerEnd, length);
    } else {
        // The answer ends where the reports that end the reply begin.
        for (unsigned int i = 0; i < length; ++i) {
            if (m_recognise(bytes + i, length - i) > 0 && reportsFrom(bytes, length, i) == length) {
                from = i;
                break;
            }
        }
    }
    return moveOut(bytes, length, from, reportsFrom(bytes, length, from), link);
}

// The returned count can exceed length, because a report completed by this piece includes bytes
// carried from earlier ones.
unsigned int UnaskedReports::setAsideDropped(const unsigned char* bytes, unsigned int length, uint64_t link) {
    std::lock_guard<std::mutex> hold(m_carryLock);
    m_carry.append(reinterpret_cast<const char*>(bytes), length);
    // Taken after the append, which may move the string's storage.
    auto* text = reinterpret_cast<unsigned char*>(m_carry.data());
    const size_t before = m_carry.size();
    m_carry.resize(setAside(text, static_cast<unsigned int>(m_carry.size()), link));
    const auto aside = static_cast<unsigned int>(before - m_carry.size());
    // Only a report still coming is carried: from the first place one may start.
    size_t from = 0;
    while (from < m_carry.size() && m_recognise(text + from, m_carry.size() - from) != kPartial) ++from;
    m_carry.erase(0, from);
    return aside;
}

// Call this when a drop ends; otherwise its leftover tail would be joined to the first piece of
// the next drop.
void UnaskedReports::endDropped() {
    std::lock_guard<std::mutex> hold(m_carryLock);
    m_carry.clear();
}

std::optional<std::string> UnaskedReports::take(uint64_t link) {
    std::lock_guard<std::mutex> hold(m_lock);
    onLink(link);
    if (m_kept.empty()) return std::nullopt;
    std::string report = std::move(m_kept.front());
    m_kept.pop_front();
    return report;
}

unsigned int UnaskedReports::reportsFrom(const unsigned char* bytes, unsigned int length, unsigned int from) const {
    while (from < length) {
        const long whole = m_recognise(bytes + from, length - from);
        if (whole <= 0) break;
        from += static_cast<unsigned int>(whole);
    }
    return from;
}

// The range must come from reportsFrom, since the recogniser's result is used here without a test
// for none or partial. With length 20, from 12 and to 17, the last 3 bytes move to 12, bytes 15 to
// 19 become zero and 15 is returned.
unsigned int UnaskedReports::moveOut(unsigned char* bytes, unsigned int length, unsigned int from, unsigned int to,
                                     uint64_t link) {
    if (to <= from) return length;
    for (unsigned int i = from; i < to;) {
        const auto whole = static_cast<unsigned int>(m_recognise(bytes + i, length - i));
        keep(std::string(reinterpret_cast<const char*>(bytes + i), whole), link);
        i += whole;
    }
    std::memmove(bytes + from, bytes + to, length - to);
    std::memset(bytes + length - (to - from), 0, to - from);
    return length - (to - from);
}

void UnaskedReports::keep(std::string report, uint64_t link) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Runs before the size test, so reports of a former link do not count towards the limit.
    onLink(link);
    if (m_kept.size() == kMaxKept) {
        m_kept.pop_front();
        bsdk::logNote("CommandMethord", "readReply", "the oldest unread report dropped.");
    }
    m_kept.push_back(std::move(report));
}

// Caller holds m_lock. Going back to an earlier link does not bring its reports back.
void UnaskedReports::onLink(uint64_t link) {
    if (link == m_link) return;
    m_kept.clear();
    m_link = link;
}
