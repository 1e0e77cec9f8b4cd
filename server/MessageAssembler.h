#pragma once
#include <cstddef>
#include <string>

#include "server/TransportLimits.h"

// Collects the fragments of one WebSocket message. Each fragment contributes its bytes up to its
// first NUL. A message that grows beyond the limit is dropped whole and reported as too large.
class MessageAssembler {
public:
    static constexpr size_t kLimit = TransportLimits::kMaxMessageBytes;

    enum class Result { Partial, Complete, TooLarge };

    explicit MessageAssembler(size_t limit = kLimit) : m_limit(limit) {}
    // On Complete, message holds the whole text; the assembler is empty again after Complete and
    // after TooLarge. announced: the bytes the sender says follow this fragment (a hint, never
    // trusted beyond the limit), so that a large message is stored once instead of being copied
    // as it grows.
    Result add(const char* data, size_t length, bool final, std::string& message, size_t announced = 0);
    // Bytes held for the message being assembled.
    size_t size() const { return receivedMessage.size(); }

private:
    size_t m_limit;
    std::string receivedMessage;
    bool m_overflow = false;
};
