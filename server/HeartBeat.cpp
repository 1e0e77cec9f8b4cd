#include "server/HeartBeat.h"

#include <json/json.h>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/PrinterInfoApi.h"
#include "server/cQvPrinterService.h"

namespace {

constexpr int kBusy = 9;

void send(ReplySink sink, void* connection, const Json::Value& notice) {
    const std::string text = ApiReply::styled(notice);
    sink(connection, text.data(), static_cast<int>(text.size()));
}

Json::Value printStatus(const char* online, const std::string& info) {
    Json::Value n;
    n["apiName"] = "printStatus";
    n["resultAck"]["result"] = 0;
    n["resultAck"]["errorCode"] = 0;
    n["resultAck"]["info"] = ApiReply::toUtf8(info);
    n["resultAck"]["online"] = online;
    return n;
}

int member(const Json::Value& report, const char* key) {
    const Json::Value& v = report[key];
    return v.isInt() ? v.asInt() : -1;
}

// One status value of the report, the callback that announces its change and where the last
// value is kept.
struct StatusWatch {
    const char* reportKey;
    const char* callbackName;
    const char* callbackKey;
    int HeartBeat::*last;
};

const StatusWatch kWatches[] = {
    {"capStatus", "onCoverStatusChange", "coverStatus", &HeartBeat::lastCoverStatus},
    {"power", "onElectricityChange", "powerLever", &HeartBeat::lastPowerLevel},
    {"paperStatus", "onPaperStatusChange", "paperStatus", &HeartBeat::lastPaperStatus},
    {"rfidStatus", "onConsumablesRfidReadStatusChange", "consumableRfidReadStatus", &HeartBeat::lastRfidStatus},
};

}  // namespace

std::string HeartBeat::lastPrinterList() const {
    std::lock_guard<std::mutex> lk(m_lock);
    return m_lastPrinterList;
}

HeartBeat::Tick HeartBeat::check(cQvPrinterService& s, uint64_t nowMs) {
    if (!idle(s)) return Tick::Busy;
    if (lastBeatTime != 0 && nowMs - lastBeatTime < platform::Clock::scaled(kIntervalMs)) return Tick::Waiting;
    lastBeatTime = nowMs;
    s.busyTicks = 0;
    return Tick::Beat;
}

bool HeartBeat::idle(const cQvPrinterService& s) {
    return s.requestIdle() && s.printerFree && !s.pagePrinting();
}

bool HeartBeat::mayChangePrinter(const cQvPrinterService& s) {
    // A paused job is open too: its page waits for the client to mend the printer and resume,
    // and a new selection would reset it unseen.
    return idle(s) && !s.jobTakesPages();
}

void HeartBeat::reconnect(cQvPrinterService& s) {
    // A job may have started while the list was refreshed: its printer stays.
    s.autoConnectPrinter([&s] { return mayChangePrinter(s); });
}

void HeartBeat::beat(cQvPrinterService& s, ReplySink sink, void* connection) {
    // Requests run beside the beat (its probing takes seconds on silent ports): the printer is
    // asked about its status only while none runs (checkStatus); the next beat comes soon enough.
    if (!idle(s)) return;
    const std::string last = lastPrinterList();
    if (last == "null" || last.empty() || !s.printerSelected) reconnect(s);
    if (!checkPrinterList(s, sink, connection)) return;
    checkStatus(s, sink, connection);
}

bool HeartBeat::checkPrinterList(cQvPrinterService& s, ReplySink sink, void* connection) {
    SdkApi& sdk = s.sdk();
    char* raw = sdk.getAllPrinters();
    const std::string current = raw ? raw : "";
    if (current != lastPrinterList()) {
        Json::Value list;
        const bool parsed = ApiReply::parse(current, list);
        // The selected printer has gone from the list: select another one.
        if (parsed && list.isObject() && !list.isMember(s.selectedPrinterName())) reconnect(s);
        {
            std::lock_guard<std::mutex> lk(m_lock);
            m_lastPrinterList = current;
        }
        if (current.empty()) {
            const PrintLastError* e = sdk.getPrintLastError();
            const int code = e ? e->code : 0;
            const std::string text = e && e->text ? e->text : "";
            sdk.freeData(raw);
            // A busy printer did not answer the probe: it has not gone.
            if (code == kBusy) return false;
            for (const StatusWatch& w : kWatches) this->*w.last = -1;
            send(sink, connection, printStatus("offline", text));
            return false;
        }
        if (parsed) {
            Json::Value notice = printStatus("online", "");
            notice["resultAck"]["onlinePrinter"] = list;
            send(sink, connection, notice);
        }
    }
    if (!raw) return false;
    sdk.freeData(raw);
    return true;
}

void HeartBeat::checkStatus(cQvPrinterService& s, ReplySink sink, void* connection) {
    // A selection closes the port and opens it again, and a status read meanwhile fails: the
    // library answers it with its fallback report, or the beat would close the printer just
    // selected. So the read, and the close of a printer that failed it, hold the selection alone:
    // a switch, a request or a claim coming meanwhile waits for this one read. Taken only when
    // nobody holds it or waits for it; else the next beat reads.
    std::unique_lock<SwitchLock> alone(s.selectionLock, std::try_to_lock);
    if (!alone) return;
    std::string status;
    {
        // A request may have claimed the printer since the beat looked; one claiming it now
        // waits for this read.
        const auto claims = s.holdClaims();
        if (!idle(s)) return;
        status = PrinterInfoApi::getPrinterHighLevelInfoApi(s);
    }
    Json::Value reply;
    if (!ApiReply::parse(status, reply) || !reply.isObject()) {
        ApiReply::printParseError(__FILE__, "cQvPrinterService::heartBeat", __LINE__);
        return;
    }
    const Json::Value& ack = reply["resultAck"];
    const bool result = ack.isObject() && ack["result"].isBool() && ack["result"].asBool();
    const std::string info = ack.isObject() && ack["info"].isString() ? ack["info"].asString() : "";
    if (!result) {
        if (mayChangePrinter(s)) s.sdk().closePrinter();
        return;
    }
    alone.unlock();
    Json::Value report;
    if (!ApiReply::parse(info, report) || !report.isObject()) return;
    reply["resultAck"]["info"] = report;
    for (const StatusWatch& w : kWatches) {
        const int value = member(report, w.reportKey);
        if (value == this->*w.last) continue;
        this->*w.last = value;
        Json::Value notice = reply;
        notice["resultAck"]["callback"]["name"] = w.callbackName;
        notice["resultAck"]["callback"][w.callbackKey] = value;
        send(sink, connection, notice);
    }
}
