// What a printer takes as a command's answer: the row of its class's book.
#include "src/printer/cPrinter.h"
#include "src/printer/ReplyJudge.h"
#include "unit/log/Log.h"

const AnswerBook& cPrinter::answerBook() const {
    // The discovery probe: the handshake and identification queries.
    static const AnswerBook book({AnswerRows::handshake()}, {});
    return book;
}

AnswerRule cPrinter::answerFor(const std::vector<uint8_t>& frame) const {
    const AnswerBook& book = answerBook();
    if (const AnswerBook::Row* row = book.find(frame)) return book.rule(*row);
    // A command the class never declared: nothing but its echo is taken for it.
    const size_t head = ReplyJudge::findMarker(frame.data(), frame.size(), 0, 0x55);
    const uint8_t command = head + 2 < frame.size() ? frame[head + 2] : 0;
    QV_LOG_ERROR << "no answer row for command " << static_cast<int>(command);
    return {command};
}
