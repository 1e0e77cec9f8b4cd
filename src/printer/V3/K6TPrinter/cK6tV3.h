#pragma once
#include "src/printer/cPrinterV3.h"

// The K6T and V9 of the third generation: a cPrinterV3 whose status answer holds only the cover
// and the power, one byte earlier than the K40's.
class cK6tV3 : public cPrinterV3 {
public:
    // {capStatus, power} in the styled JSON form, from status answer bytes 12 and 13.
    bool getPrinterHighLevelInfo(std::string* json) override;
    // The generation's book with this status answer.
    const AnswerBook& answerBook() const override;

    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 13, .cap = 12, .power = 13, .paper = -1, .rfid = -1};
};
