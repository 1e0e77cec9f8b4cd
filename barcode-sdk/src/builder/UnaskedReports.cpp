#include "builder/UnaskedReports.h"

#include <cstring>

#include "core/SdkLog.h"

unsigned int UnaskedReports::setAside(unsigned char* bytes, unsigned int length) {
    unsigned int kept = 0;
    for (unsigned int i = 0; i < length;) {
        const long whole = m_recognise(bytes + i, length - i);
        if (whole > 0) {
            keep(std::string(reinterpret_cast<const char*>(bytes + i), static_cast<size_t>(whole)));
            i += static_cast<unsigned int>(whole);
            continue;
        }
        bytes[kept++] = bytes[i++];
    }
    if (kept < length) std::memset(bytes + kept, 0, length - kept);
    return kept;
}

unsigned int UnaskedReports::setAsideDropped(const unsigned char* bytes, unsigned int length) {
    std::lock_guard<std::mutex> hold(m_carryLock);
    m_carry.append(reinterpret_cast<const char*>(bytes), length);
    auto* text = reinterpret_cast<unsigned char*>(m_carry.data());
    const size_t before = m_carry.size();
    m_carry.resize(setAside(text, static_cast<unsigned int>(m_carry.size())));
    const auto aside = static_cast<unsigned int>(before - m_carry.size());
    // Only a report still coming is carried: from the first place one may start.
    size_t from = 0;
    while (from < m_carry.size() && m_recognise(text + from, m_carry.size() - from) != kPartial) ++from;
    m_carry.erase(0, from);
    return aside;
}

void UnaskedReports::endDropped() {
    std::lock_guard<std::mutex> hold(m_carryLock);
    m_carry.clear();
}

std::optional<std::string> UnaskedReports::take() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_kept.empty()) return std::nullopt;
    std::string report = std::move(m_kept.front());
    m_kept.pop_front();
    return report;
}

void UnaskedReports::keep(std::string report) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_kept.size() == kMaxKept) {
        m_kept.pop_front();
        bsdk::logNote("CommandMethord", "readReply", "the oldest unread report dropped.");
    }
    m_kept.push_back(std::move(report));
}
