#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The reply codes that answer one command (at most four; a query whose answer takes one of
// several forms names each).
class AnswerCodes {
public:
    AnswerCodes(std::initializer_list<uint8_t> codes) {
        for (uint8_t c : codes)
            if (m_count < m_codes.size()) m_codes[m_count++] = c;
    }
    bool has(uint8_t code) const {
        for (size_t i = 0; i < m_count; ++i)
            if (m_codes[i] == code) return true;
        return false;
    }

private:
    std::array<uint8_t, 4> m_codes{};
    size_t m_count = 0;
};

// Judges the bytes that an exchange received. pick and copyAnswer are what the exchanges and the
// row senders of every generation take an answer by: whole frames only, of the command's own
// reply codes, error and no-support frames keeping their meaning. answerData and answerRecord
// read inside an answer already taken.
class ReplyJudge {
public:
    struct Span {
        size_t begin;  // index of the head
        size_t end;    // one past the tail
    };

    // Index of the first pair of `value` bytes at or after from (byte-aligned), or size.
    static size_t findMarker(const uint8_t* data, size_t size, size_t from, uint8_t value);

    // What answers a command among received bytes. Only whole frames count (head, length, check
    // byte and tail agreeing): noise, cut frames and frames with a wrong check byte are no answer,
    // and neither is a whole frame of another command (a late answer to an earlier one). Error
    // and no-support frames keep their meaning.
    enum class Pick { None, Answer, ErrorFrame, NoSupport };
    struct Picked {
        Pick pick = Pick::None;
        Span span{0, 0};     // from the first frame that counts to the end of the last one
        uint8_t status = 0;  // printer status of an error frame
    };
    // The first error or no-support frame decides; else the first frame with one of codes is
    // the answer.
    static Picked pick(const uint8_t* data, size_t size, const AnswerCodes& codes);
    // The frames that count, from index 0 of reply (at most capacity bytes, the rest zeroed):
    // a buffer the commands read at fixed places, holding nothing of noise or stray frames.
    static Picked copyAnswer(const uint8_t* data, size_t size, const AnswerCodes& codes, unsigned char* reply,
                             size_t capacity);

    // The data bytes of the answer frame at the start of data (a zeroed reply buffer): its length
    // byte when the tail stands where that length puts it (data may hold AA AA), else what lies
    // before the first tail, never more than the length byte says nor past size.
    static std::vector<uint8_t> answerData(const uint8_t* data, size_t size);
    // That answer as a record: head, command, length and those data bytes, without the check
    // byte and tail, so a record whose inner lengths run past its data cannot read them.
    static std::vector<uint8_t> answerRecord(const uint8_t* data, size_t size);
};
