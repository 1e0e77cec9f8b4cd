#pragma once
#include <cstddef>
#include <string>

// Collects the fragments of one WebSocket message. Each fragment contributes its bytes up to its
// first NUL. A message that grows beyond the limit is dropped whole and reported as too large.
class MessageAssembler {
public:
    static constexpr size_t kLimit = 1048576;  // the receive buffer of one message

    enum class Result { Partial, Complete, TooLarge };

    explicit MessageAssembler(size_t limit = kLimit) : m_limit(limit) {}
    // On Complete, message holds the whole text; the assembler is empty again after Complete and
    // after TooLarge.
    Result add(const char* data, size_t length, bool final, std::string& message);

private:
    size_t m_limit;
    std::string m_text;
    bool m_overflow = false;
};
