/*
 * Fits the second-generation printer class to the K40 by supplying rows and arguments: density
 * goes through the shared setting exchange, while connecting, the serial number, the status report
 * and the page size are handed to inherited methods.
 */
#include "src/printer/V2/K40Printer/cK40V2.h"

#include "src/printer/SettingExchange.h"
#include "unit/log/Log.h"

cK40V2::cK40V2() = default;
cK40V2::~cK40V2() { dropSerial(); }

bool cK40V2::connectPrinter(std::string, int comPort) { return connectReadingInfo(comPort); }

bool cK40V2::setPrintDensity(int density) {
    // -2 and -1 go out as their low byte (FE, FF); the range text still names 1 to 5.
    static const SettingExchange::RetrySetting row = [] {
        SettingExchange::RetrySetting r = SettingExchange::Rows::density();
        r.min = -2;
        r.refuseLog = {"设置浓度拒绝，返回忙碌", false};
        return r;
    }();
    return SettingExchange::runRetry(*this, row, density);
}

bool cK40V2::getPrinterSn(std::string* text) { return readSerialNumber(text, 5, true); }

bool cK40V2::getPrinterHighLevelInfo(std::string* text) { return statusReport(kStatusBytes, text); }

const AnswerBook& cK40V2::answerBook() const {
    // The highest byte in kStatusBytes is 16, so the status row asks for 16 - 3 = 13 data bytes.
    static const AnswerBook book({cPrinterV2::answerBook().rows(), AnswerRows::status(kStatusBytes.dataBytes())},
                                 {0x90, 0x9A, 0x9D});
    return book;
}

bool cK40V2::qvSetPageHighWidth(int height, int width) { return sendPageSize(height, width, true); }
