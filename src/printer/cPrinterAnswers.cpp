// What a printer takes as a command's answer: its class's book, and (TEMPORARY) the generations'
// convention for the commands of classes that have no book of their own yet.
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
    if (book.isLegacy()) return legacyAnswerCodes(frame);
    // A command the class never declared: nothing but its echo is taken for it.
    const size_t head = ReplyJudge::findMarker(frame.data(), frame.size(), 0, 0x55);
    const uint8_t command = head + 2 < frame.size() ? frame[head + 2] : 0;
    QV_LOG_ERROR << "no answer row for command " << static_cast<int>(command);
    return {command};
}

// --- TEMPORARY: deleted once every class returns a book of its own ---

AnswerRule cPrinter::answerFor(const std::vector<uint8_t>& frame, int legacyAnswer) const {
    return legacyAnswer >= 0 ? AnswerRule{static_cast<uint8_t>(legacyAnswer)} : answerFor(frame);
}

uint8_t cPrinter::legacyLaterGenerationAnswer(uint8_t command, bool pageCounterTenth) {
    constexpr uint8_t kPageSizeCommand = 0x13;  // a page command: answered with the next code
    const bool tenth = (command >= 0x05 && command <= 0x2F && command != kPageSizeCommand) || command == 0x50 ||
                       command == 0x80 || command == 0x83 || command == 0xA0 || command == 0xA1 || command == 0xDA ||
                       command == 0xFE || (pageCounterTenth && command == 0xA3);
    return static_cast<uint8_t>(command + (tenth ? 0x10 : 1));
}

AnswerRule cPrinter::legacyAnswerCodes(const std::vector<uint8_t>& frame) const {
    const size_t head = ReplyJudge::findMarker(frame.data(), frame.size(), 0, 0x55);
    if (head + 2 >= frame.size()) return {};
    // As before the books: a long answer is read as the command's reader reads it.
    return AnswerRule{legacyAnswerCode(frame[head + 2])}.allowLongAnswers();
}
