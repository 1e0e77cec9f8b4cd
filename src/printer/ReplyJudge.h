#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/printer/AnswerRule.h"

// Judges the bytes that an exchange received. pick and copyAnswer are what the exchanges and the
// row senders of every generation take an answer by: whole frames only, as the command's
// AnswerRule takes them, error and no-support frames keeping their meaning. answerData and
// answerRecord read inside an answer already taken.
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
    // and neither is a whole frame the rule does not take (a late answer to another command) or
    // one with fewer data bytes than the rule's command reads.
    // Error and no-support frames keep their meaning.
    enum class Pick { None, Answer, ErrorFrame, NoSupport };
    struct Picked {
        Pick pick = Pick::None;
        Span span{0, 0};     // from the first frame that counts to the end of the last one
        uint8_t status = 0;  // printer status of an error frame
    };
    // The first error or no-support frame decides; else the first frame the rule takes first,
    // else the first it takes otherwise, is the answer.
    static Picked pick(const uint8_t* data, size_t size, const AnswerRule& rule);
    // The frames that count (the answer, and an error or no-support frame), from index 0 of
    // reply (at most capacity bytes, the rest zeroed): a buffer the commands read at fixed
    // places, holding nothing of noise or stray frames.
    static Picked copyAnswer(const uint8_t* data, size_t size, const AnswerRule& rule, unsigned char* reply,
                             size_t capacity);

    // The data bytes of the answer frame at the start of data (a zeroed reply buffer), from where
    // they begin: after a one-byte length, or after the two length bytes of a whole frame with
    // more than 255 data bytes. A frame that is not whole: its length byte when the tail stands
    // where that length puts it (data may hold AA AA), else what lies before the first tail,
    // never more than the length byte says nor past size.
    static std::vector<uint8_t> answerData(const uint8_t* data, size_t size);
    // That answer as a record: head, command, length and those data bytes, without the check
    // byte and tail, so a record whose inner lengths run past its data cannot read them. An
    // answer of more than 255 data bytes gives none: a record's readers read one length byte.
    static std::vector<uint8_t> answerRecord(const uint8_t* data, size_t size);
};
