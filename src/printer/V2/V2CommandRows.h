#pragma once
// The row types of the second generation's command tables: what each exchange result writes.
// The retried exchange is the acknowledged command every generation runs (AckExchange); a
// model class that answers a command its own way writes its own row and hands it to
// cPrinterV2::runRetry or runSingle.
#include "src/printer/AckExchange.h"
#include "src/printer/V2/cPrinterV2.h"

namespace v2rows {
using ack::error;
using ack::info;
using ack::Line;
using ack::none;
using ack::noRecord;
using ack::out;
using ack::rec;
using ack::Sink;
using Rec = ack::Record;
}  // namespace v2rows

// One command of the single exchange: what each exchange result writes.
struct cPrinterV2::SingleCommand {
    uint8_t command;
    int timeoutMs;
    v2rows::Line refusedLine;  // result 1
    v2rows::Rec refusedRecord;
    v2rows::Rec timeoutRecord;  // result 2
    v2rows::Rec portRecord;     // result 4
    v2rows::Rec zeroRecord;     // status byte 0
};
