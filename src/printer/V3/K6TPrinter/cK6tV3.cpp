#include "src/printer/V3/K6TPrinter/cK6tV3.h"

bool cK6tV3::getPrinterHighLevelInfo(std::string* json) { return statusReport({13, 12, 13, -1, -1}, json); }
