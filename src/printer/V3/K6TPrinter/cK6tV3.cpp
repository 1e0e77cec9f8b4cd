#include "src/printer/V3/K6TPrinter/cK6tV3.h"

bool cK6tV3::getPrinterHighLevelInfo(std::string* json) {
    return statusReport({.recheck = 13, .cap = 12, .power = 13, .paper = -1, .rfid = -1}, json);
}
