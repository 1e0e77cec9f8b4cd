#pragma once
#include <string>

class cPrinter;

// The EPC frame of the K52 family's RFID models (K52U, W615U), both protocol generations: the
// label's EPC goes out as command 0x70 before the page size, and the printer answers 0x71 once
// the tag is written (status byte 0: refused). Caller's thread; the exchange takes the printer's
// exchange lock itself.
class EpcExchange {
public:
    // What the two generations write differently.
    struct Texts {
        const char* timeoutRecord;   // record text (code 20) when no answer came
        const char* disconnectLine;  // standard output when the port failed; null: nothing
    };
    // The EPC as hex text of a multiple of 4 digits, at most what a frame holds (else
    // {false, 6, "EPC code error!"} and nothing sent). One try. True when the tag was written;
    // otherwise the reason (code 20, or the exchange's own record) is in the last-error record.
    static bool write(cPrinter& printer, const std::string& epc, const Texts& texts);
};
