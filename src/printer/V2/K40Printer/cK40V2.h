#pragma once
#include "src/printer/V2/cPrinterV2.h"

// The K40 printer when it speaks the second protocol generation (type code other than 0x0301).
// Against the base: a new connection reads the connection information (versions, head mode);
// densities -2 to 5; a cached five-byte serial number; a four-key status report.
class cK40V2 : public cPrinterV2 {
public:
    cK40V2();
    ~cK40V2() override;

    bool connectPrinter(std::string name, int comPort) override;
    bool setPrintDensity(int density) override;
    bool getPrinterSn(std::string* serialNumber) override;
    // {"capStatus", "paperStatus", "power", "rfidStatus"} from data bytes 9, 11, 10 and 12.
    bool getPrinterHighLevelInfo(std::string* json) override;
    bool qvSetPageHighWidth(int height, int width) override;
    // The generation's book with the K40's status answer.
    const AnswerBook& answerBook() const override;

    static constexpr StatusReport::Bytes kStatusBytes = {.recheck = 14, .cap = 13, .power = 14, .paper = 15, .rfid = 16};
};
