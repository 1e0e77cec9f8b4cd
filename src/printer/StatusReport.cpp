/*
 * Asks for the status answer through the caller's function, picks the bytes the model carries and
 * writes them out as JSON text.
 */
#include "src/printer/StatusReport.h"

#include <json/json.h>

#include <cstring>
#include <utility>

#include "src/printer/PrinterInfoJson.h"
#include "src/printer/cPrinter.h"

bool StatusReport::read(const Bytes& at, std::string* json, const Ask& ask) {
    unsigned char a[cPrinter::kReplyBufferSize] = {};
    if (!ask(a)) return false;
    if (at.recheck >= 0 && a[at.recheck] == 0) {
        // Cleared again, so bytes of the first answer cannot show through a shorter second one.
        std::memset(a, 0, sizeof a);
        if (!ask(a)) return false;
    }
    Json::Value doc;
    const std::pair<const char*, int> keys[] = {
        {"capStatus", at.cap}, {"power", at.power}, {"paperStatus", at.paper}, {"rfidStatus", at.rfid}};
    for (const auto& [key, byte] : keys)
        if (byte >= 0) doc[key] = a[byte];
    if (json) *json = styledJson(doc);
    return true;
}
