#pragma once
#include <string>

#include "src/printer/k40Printer/Ck40Printer.h"

// The K40M5Q: a K40 of another type code on the first-generation protocol. It prints like the
// K40 with its own job flags (a stop on a K40 never reaches an M5Q job, and the reverse), a
// page size that carries the width, a 700 ms wait after a refused page start and at least 3 ms
// after each row record. It adds the print speed and the cached MAC address, and reads the long
// serial number from firmware 2.0.
class Ck40M5QPrinter : public Ck40Printer {
public:
    Ck40M5QPrinter();
    static const gen1::Params& m5qParams();
    // The paper calibration with this class's texts (the R7T sends it too).
    static const gen1::RetrySetting& paperSetting();

    // The K40's book and the speed.
    const AnswerBook& answerBook() const override;
    // Speed 1..5 (command 0x22); a refusal is an answer 0x32 with status 0.
    bool setPrintSpeed(int speed) override;
    bool getPrintSpeed(int* speed) override;
    bool getPrintLabelType(int* labelType) override;  // no info line
    // Basic-info type 13 as "00:1a:2b:3c:4d:5e"; cached for the life of the object.
    bool getMacAddress(std::string* mac) override;
    bool cancleUpdateFirmware() override;
};
