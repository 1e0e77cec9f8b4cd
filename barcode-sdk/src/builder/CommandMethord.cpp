// The builder base: the twelve status stubs and the send and read services every language uses.
#include "valdric/CommandMethord.h"

#include <algorithm>
#include <optional>

#include "builder/UnaskedReports.h"
#include "core/SdkLog.h"
#include "valdric/Printer.h"

// Only the pointer is kept, and each service below asks the printer for its connection anew, so
// the printer has to stay alive while the builder is used.
CommandMethord::CommandMethord(Printer* printer) : m_printer(printer) {}
CommandMethord::~CommandMethord() = default;

// None of the twelve asks the printer anything: 0 is a fixed answer and tells nothing about its
// state.
int CommandMethord::cmdIsReadyToPrint() { return 0; }
int CommandMethord::cmdIsPaused() { return 0; }
int CommandMethord::cmdIsPaperOut() { return 0; }
int CommandMethord::cmdIsPaperNearOut() { return 0; }
int CommandMethord::cmdIsHeadTooHot() { return 0; }
int CommandMethord::cmdIsHeadOpened() { return 0; }
int CommandMethord::cmdIsReceiveBufferFull() { return 0; }
int CommandMethord::cmdIsRibbonOut() { return 0; }
int CommandMethord::cmdIsRibbonNearOut() { return 0; }
int CommandMethord::cmdIsCutterError() { return 0; }
int CommandMethord::cmdIsPrinterBusy() { return 0; }
int CommandMethord::cmdHasOtherError() { return 0; }

// The bound is written i + 1 < length because length - 1 would wrap round for an empty reply. "OK"
// with CR LF gives 4; a CR whose LF has not come yet gives 0.
unsigned int CommandMethord::lineAnswerEnd(const unsigned char* reply, unsigned int length) {
    for (unsigned int i = 0; i + 1 < length; ++i)
        if (reply[i] == '\r' && reply[i + 1] == '\n') return i + 2;
    return 0;
}

// A 0x02 byte within the first line means that line is not the setting's answer, so the end counts
// as not found.
unsigned int CommandMethord::settingAnswerEnd(const unsigned char* reply, unsigned int length) {
    const unsigned int line = lineAnswerEnd(reply, length);
    const unsigned char* upTo = reply + (line ? line : length);
    return std::find(reply, upTo, 0x02) != upTo ? 0 : line;
}

// One byte is a complete answer; CR LF is included only when both bytes are already there.
unsigned int CommandMethord::statusByteAnswerEnd(const unsigned char* reply, unsigned int length) {
    if (length == 0) return 0;
    return length >= 3 && reply[1] == '\r' && reply[2] == '\n' ? 3 : 1;
}

// With no m_unasked nothing is set aside, and the first byte received counts as the answer's
// beginning.
unsigned int CommandMethord::setAsideBeforeAnswer(unsigned char* reply, unsigned int length, bool* begun) {
    if (!m_unasked) {
        *begun = length > 0;
        return length;
    }
    return m_unasked->setAsideLeading(reply, length, m_printer->getConnection()->link(), begun);
}

unsigned int CommandMethord::setAsideAfterAnswer(unsigned char* reply, unsigned int length, unsigned int answerEnd) {
    if (!m_unasked) return length;
    // An end of 0 means it was not found and is passed on as no value, not as position 0.
    return m_unasked->setAsideTrailing(reply, length, answerEnd ? std::optional<unsigned int>(answerEnd) : std::nullopt,
                                       m_printer->getConnection()->link());
}

unsigned int CommandMethord::setAsideAroundAnswer(unsigned char* reply, unsigned int length, AnswerEnd end) {
    bool begun = false;
    // The leading reports have to go first: end measures from the start of the buffer, where the
    // answer must stand by then.
    length = setAsideBeforeAnswer(reply, length, &begun);
    return setAsideAfterAnswer(reply, length, end ? end(reply, length) : 0);
}

void CommandMethord::writeCommandText(const char* data, unsigned int length, unsigned int* written) {
    m_printer->getConnection()->write(reinterpret_cast<const unsigned char*>(data), length, written);
}

void CommandMethord::writeCommandBytes(const unsigned char* data, unsigned int length, unsigned int* written) {
    m_printer->getConnection()->write(data, length, written);
}

void CommandMethord::readReply(unsigned char* buffer, unsigned int room, unsigned int* length) {
    m_printer->getConnection()->readGather(buffer, room, length);
}

void CommandMethord::readReplyCut(unsigned char* buffer, unsigned int room, unsigned int* length, bool* cut) {
    m_printer->getConnection()->readGatherCut(buffer, room, length, cut);
}

void CommandMethord::readFromPrinter(unsigned char* buffer, unsigned int size, unsigned int* length) {
    m_printer->getConnection()->read(buffer, size, length);
}
