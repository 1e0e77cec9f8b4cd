#include "server/JobControlApi.h"

#include <json/json.h>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr uint32_t kStopSettleMs = 1000;

// The library's last-error record; code 0 when it has none.
RequestFields::LibraryError lastError(cQvPrinterService& s) { return RequestFields::lastError(s.sdk(), 0); }

Json::Value ack(const Json::Value& result, int errorCode) {
    Json::Value a;
    a["result"] = result;
    a["errorCode"] = errorCode;
    return a;
}

// A member that is present and not null replaces the kept value (-2 when it is no integer).
void readInt(const Json::Value& parameter, const char* key, std::atomic<int>& target) {
    if (!parameter.isObject() || parameter[key].isNull()) return;
    int value = 0;
    ApiReply::jsonToInt(parameter[key], &value);
    target = value;
}

bool nameHasAny(const std::string& name, std::initializer_list<const char*> models) {
    for (const char* m : models)
        if (name.find(m) != std::string::npos) return true;
    return false;
}

// Starts (or continues) the job on the printer with the kept job values.
bool startOnPrinter(cQvPrinterService& s) {
    const auto [sink, connection] = s.replyPath();
    return s.sdk().startJob(s.m_printLabelType, s.m_printDensity, s.m_printMode, s.m_printedCount,
                            s.m_totalPrintCount - s.m_printedCount, sink, connection);
}

}  // namespace

int JobControlApi::resetPrintDensity(cQvPrinterService& s, int density) {
    const SdkApi& sdk = s.sdk();
    if (!sdk.isSupportRfid()) return density;
    for (int read = 0; read < 3; ++read) {
        char* text = sdk.getRfidPara();
        if (!text) continue;
        Json::Value record;
        const bool parsed = ApiReply::parse(text, record) && record.isObject();
        sdk.freeData(text);
        if (!parsed) {
            ApiReply::printParseError(__FILE__, "cQvPrinterService::resetPrintDensity", __LINE__);
            continue;
        }
        int limit = 0, used = 0;
        const Json::Value& p = record["parameter"];
        if (p.isObject()) {
            ApiReply::jsonToInt(p["qestrictionNumber"], &limit);
            ApiReply::jsonToInt(p["usedNumber"], &used);
        }
        if (used < 0 || limit < 0 || used >= limit) return -2;
        return density;
    }
    return -3;
}

std::string JobControlApi::startJobApi(cQvPrinterService& s, const std::string& request) {
    s.resetJob();
    s.m_printedCount = 0;
    Json::Value root;
    ApiReply::parse(request, root);
    const Json::Value& parameter = root.isObject() ? root["parameter"] : Json::Value::nullSingleton();
    readInt(parameter, "printLabelType", s.m_printLabelType);
    readInt(parameter, "printDensity", s.m_printDensity);
    readInt(parameter, "printMode", s.m_printMode);
    readInt(parameter, "count", s.m_totalPrintCount);

    if (s.imageSdkMode) {
        s.m_printDensity = resetPrintDensity(s, s.m_printDensity);
        char* text = s.sdk().getConnectPrinter();
        if (!text) {
            const RequestFields::LibraryError r = lastError(s);
            return ApiReply::document("startJob", ApiReply::ack(-1, r.code, r.text));
        }
        const std::string printer = text;
        s.sdk().freeData(text);
        if (printer.empty()) return ApiReply::document("startJob", ack(-1, 23));
        const int density = s.m_printDensity;
        if (density < 0 && s.sdk().isSupportRfid()) {
            if (density == -3) {
                const int code = nameHasAny(printer, {"K52", "W615", "W615U", "R7"}) ? 13 : 2;
                return ApiReply::document("startJob", ack(-1, code));
            }
            QV_LOG_INFO << "startJobApi-->marterial isn't support or used out!";
            return ApiReply::document("startJob", ApiReply::ack(-1, 15, "marterial isn't support or used out"));
        }
    }

    s.m_printState = cQvPrinterService::kPrinting;
    if (!startOnPrinter(s)) {
        s.changeStateToIdle();
        return {};
    }
    const RequestFields::LibraryError r = lastError(s);
    if (!s.workerWaitingForTask) s.printWorker.wakePaused();
    return ApiReply::document("startJob", ApiReply::ack(0, r.code, r.code == 0 ? "startJob ok!" : r.text));
}

std::string JobControlApi::endJobApi(cQvPrinterService& s) {
    QV_LOG_INFO << "call endJobApi";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 2564";
    s.hMutexPause.wait();
    QV_LOG_INFO << "m_printedCount:" << s.m_printedCount.load();
    QV_LOG_INFO << "m_totalPrintCount:" << s.m_totalPrintCount.load();
    QV_LOG_INFO << "m_printState:" << s.m_printState.load();
    if (s.m_printedCount == s.m_totalPrintCount && s.m_printState != cQvPrinterService::kPrinting) {
        s.changeStateToIdle();
        QV_LOG_INFO << "ReleaseMutex(hMutexPause); 2579";
        s.hMutexPause.release();
        return ApiReply::makeResult("endJob", 0, "endJob ok!", 0);
    }
    s.changeStateToIdle();  // also releases hMutexPause: the library's endJob runs without it
    Json::Value resultAck;
    if (!s.sdk().endJob()) {
        const RequestFields::LibraryError r = lastError(s);
        resultAck = ApiReply::ack(-1, r.code, r.text);
    } else {
        s.printQueue.reset();
        resultAck = ApiReply::ack(0, 0, "endJob ok!");
    }
    QV_LOG_INFO << "ReleaseMutex(hMutexPause); 2603";
    s.hMutexPause.release();
    return ApiReply::document("endJob", resultAck);
}

std::string JobControlApi::pausePrintApi(cQvPrinterService& s) {
    const std::string paused = ApiReply::makeResult("pausePrint", 0, "pause success", 0);
    if (s.m_printState == cQvPrinterService::kPause) return paused;
    QV_LOG_INFO << "pausePrintApi begin";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 3032";
    s.hMutexPause.wait();
    if (s.m_printState != cQvPrinterService::kPrinting) {
        QV_LOG_INFO << "ReleaseMutex(hMutexPause); 3035";
        s.hMutexPause.release();
        s.changeStateToIdle();
        return paused;
    }
    std::string reply;
    const PrintTask* task = s.printQueue.currentTask();
    const bool pageMet = !task || task->printQuantity == task->completedPage;
    if (s.m_printedCount == s.m_totalPrintCount && pageMet) {
        QV_LOG_INFO << "all tasks finished, return";
        reply = paused;
    } else {
        s.m_printState = cQvPrinterService::kPause;
        QV_LOG_INFO << "print state change to PAUSE";
        const bool ok = s.sdk().pausePrint();
        QV_LOG_INFO << "WaitForSingleObject(hMutexCommit, INFINITE); 3053";
        s.hMutexCommit.wait();  // the worker has dealt with the page in flight
        if (ok) {
            reply = paused;
        } else {
            const RequestFields::LibraryError r = lastError(s);
            reply = ApiReply::makeResult("pausePrint", -1, r.text, r.code);
        }
        QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 3063";
        s.hMutexCommit.release();
    }
    QV_LOG_INFO << "ReleaseMutex(hMutexPause); 3063";
    s.hMutexPause.release();
    if (s.m_printState == cQvPrinterService::kIdle) return {};
    QV_LOG_INFO << "pausePrintApi end";
    return reply;
}

std::string JobControlApi::resumePrintApi(cQvPrinterService& s) {
    QV_LOG_INFO << "call resumePrintApi";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 3081";
    s.hMutexPause.wait();
    if (s.m_printState != cQvPrinterService::kPause) {
        QV_LOG_INFO << "ReleaseMutex(hMutexPause) 3085";
        s.hMutexPause.release();
        return ApiReply::makeResult("resumePrint", 0, "resume success", 0);
    }
    s.m_printState = cQvPrinterService::kPrinting;
    QV_LOG_INFO << "print state change to PRINTING";
    std::string reply;
    if (s.printQueue.pending() == 0) {
        reply = ApiReply::makeResult("resumePrint", -1, "no task paused", 22);
    } else {
        s.printerFree = false;
        QV_LOG_INFO << "resumePrintApi, m_printedCount: " << s.m_printedCount.load();
        if (startOnPrinter(s)) {
            s.m_printState = cQvPrinterService::kPrinting;
            reply = ApiReply::makeResult("resumePrint", 0, "resume success", 0);
        } else {
            reply = ApiReply::makeResult("resumePrint", -1, "", lastError(s).code);
            s.changeStateToIdle();
        }
    }
    // The worker sends the interrupted page again for its missing copies (or, after a refusal,
    // finds the job reset).
    s.printWorker.wakePaused();
    QV_LOG_INFO << "ReleaseMutex(hMutexPause) 3120";
    s.hMutexPause.release();
    return reply;
}

std::string JobControlApi::stopPrintApi(cQvPrinterService& s) {
    // Same lock order as "pausePrint": hMutexPause, then hMutexCommit. The resume below takes
    // hMutexPause again, which this thread then already holds.
    s.m_printState = cQvPrinterService::kStopping;
    const bool ok = s.sdk().stopPrint && s.sdk().stopPrint();
    s.resetJob();
    s.hMutexPause.wait();
    QV_LOG_INFO << "WaitForSingleObject(hMutexCommit, INFINITE); 661";
    s.hMutexCommit.wait();  // the page in flight
    Json::Value resultAck = ok ? ApiReply::ack("true", 0, "stop success") : ApiReply::ack("false", 22, "stop fail");
    if (!s.workerWaitingForTask) {
        resumePrintApi(s);
        platform::Clock::sleepMs(kStopSettleMs);
        resultAck = ApiReply::ack("true", 0, "stop success");
    }
    QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 686";
    s.hMutexCommit.release();
    s.hMutexPause.release();
    return ApiReply::document("stopPrint", resultAck);
}
