/*
 * Gives the status report and the answer book the same kStatusBytes, so their layouts agree.
 */
#include "src/printer/V3/K6TPrinter/cK6tV3.h"

bool cK6tV3::getPrinterHighLevelInfo(std::string* json) { return statusReport(kStatusBytes, json); }

const AnswerBook& cK6tV3::answerBook() const {
    static const AnswerBook book = makeAnswerBook(true, kStatusBytes);
    return book;
}
