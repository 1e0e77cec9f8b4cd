/*
 * Joins fragments until the final one and then moves the text out. After an overflow, further
 * fragments are ignored until the final one reports TooLarge and resets the flag.
 */
#include "server/MessageAssembler.h"

#include <algorithm>
#include <cstring>

MessageAssembler::Result MessageAssembler::add(const char* data, size_t length, bool final, std::string& message,
                                               size_t announced) {
    if (!m_overflow && data) {
        const void* nul = std::memchr(data, '\0', length);
        const size_t used = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : length;
        if (receivedMessage.empty() && !final && announced > 0) {
            // Capping announced first keeps the sum from wrapping.
            receivedMessage.reserve(std::min(m_limit, used + std::min(announced, m_limit)));
        }
        // The held size never exceeds m_limit, so this cannot underflow: limit 10, held 8, 2 bytes
        // fit, 3 overflow.
        if (used > m_limit - receivedMessage.size()) {
            m_overflow = true;
            receivedMessage.clear();
            receivedMessage.shrink_to_fit();
        } else {
            receivedMessage.append(data, used);
        }
    }
    if (!final) return Result::Partial;
    if (m_overflow) {
        m_overflow = false;
        return Result::TooLarge;
    }
    message = std::move(receivedMessage);
    receivedMessage.clear();
    return Result::Complete;
}
