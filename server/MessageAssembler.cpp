#include "server/MessageAssembler.h"

#include <cstring>

MessageAssembler::Result MessageAssembler::add(const char* data, size_t length, bool final, std::string& message) {
    if (!m_overflow && data) {
        const void* nul = std::memchr(data, '\0', length);
        const size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : length;
        if (used > m_limit - m_text.size()) {
            m_overflow = true;
            m_text.clear();
            m_text.shrink_to_fit();
        } else {
            m_text.append(data, used);
        }
    }
    if (!final) return Result::Partial;
    if (m_overflow) {
        m_overflow = false;
        return Result::TooLarge;
    }
    message = std::move(m_text);
    m_text.clear();
    return Result::Complete;
}
