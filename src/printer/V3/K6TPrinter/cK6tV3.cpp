#include "src/printer/V3/K6TPrinter/cK6tV3.h"

#include <json/json.h>

bool cK6tV3::getPrinterHighLevelInfo(std::string* json) {
    return statusReport(13, json, [](const unsigned char* a, Json::Value& doc) {
        doc["capStatus"] = a[12];
        doc["power"] = a[13];
        return true;
    });
}
