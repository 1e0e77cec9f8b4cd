#pragma once
#include "src/printer/cPrinterV3.h"

// The K40 of the third generation: a cPrinterV3 without a language setting.
class cK40V3 : public cPrinterV3 {
public:
    // The K40 has no language: {false, -3, "no support!"}, nothing sent, *language untouched.
    bool setPrinterLanguageType(int language) override;
    bool getPrinterLanguageType(int* language) override;
    // The generation's book without the language commands it never sends.
    const AnswerBook& answerBook() const override;
};
