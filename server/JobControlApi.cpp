#include "server/JobControlApi.h"

#include <json/json.h>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr uint32_t kStopSettleMs = 1000;
constexpr int kBusy = 9;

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

// Starts (or continues) the job on the printer with the kept job values, once the worker's talk
// about an earlier job's page has ended: an end of that job must not come after this start. Not
// once the server shuts down meanwhile (false: nothing began).
bool startOnPrinter(cQvPrinterService& s) {
    const cQvPrinterService::JobTalk talk(s, cQvPrinterService::JobTalk::AfterOthers{});
    if (!talk.begun()) return false;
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
    const uint32_t job = s.resetJob();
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

    // The job its reset opened, unless something has reset it again since (then that one stands).
    if (!s.actOnJob(job, [&] { s.m_printState = cQvPrinterService::kPrinting; })) {
        QV_LOG_ERROR << "startJobApi: the job was reset while it started";
        return ApiReply::makeResult("startJob", -1, "the job was ended while it started!", kBusy);
    }
    if (!startOnPrinter(s)) {
        s.changeStateToIdleOf(job);
        return {};
    }
    const RequestFields::LibraryError r = lastError(s);
    if (!s.workerWaitingForTask) s.printWorker.wakePaused();
    return ApiReply::document("startJob", ApiReply::ack(0, r.code, r.code == 0 ? "startJob ok!" : r.text));
}

std::string JobControlApi::endJobApi(cQvPrinterService& s, uint32_t job) {
    QV_LOG_INFO << "call endJobApi";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 2564";
    s.hMutexPause.wait();
    QV_LOG_INFO << "m_printedCount:" << s.m_printedCount.load();
    QV_LOG_INFO << "m_totalPrintCount:" << s.m_totalPrintCount.load();
    QV_LOG_INFO << "m_printState:" << s.m_printState.load();
    const std::string ended = ApiReply::makeResult("endJob", 0, "endJob ok!", 0);
    if (s.m_printedCount == s.m_totalPrintCount && s.m_printState != cQvPrinterService::kPrinting) {
        s.changeStateToIdleOf(job);
        QV_LOG_INFO << "ReleaseMutex(hMutexPause); 2579";
        s.hMutexPause.release();
        return ended;
    }
    // Also releases hMutexPause: the library's endJob runs without it. A job ended meanwhile (its
    // worker cancelled it) needs nothing more, and the printer may be another job's by now.
    if (!s.changeStateToIdleOf(job)) {
        QV_LOG_INFO << "endJobApi: the job has ended already";
        s.hMutexPause.release();
        return ended;
    }
    Json::Value resultAck;
    bool endedOnPrinter;
    {
        const cQvPrinterService::JobTalk talk(s);
        endedOnPrinter = s.sdk().endJob();
    }
    if (!endedOnPrinter) {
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

std::string JobControlApi::pausePrintApi(cQvPrinterService& s, uint32_t job, JobAct* act) {
    const std::string paused = ApiReply::makeResult("pausePrint", 0, "pause success", 0);
    if (s.m_printState == cQvPrinterService::kPause) return paused;
    QV_LOG_INFO << "pausePrintApi begin";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 3032";
    s.hMutexPause.wait();
    if (s.jobId() != job || s.m_printState != cQvPrinterService::kPrinting) {
        QV_LOG_INFO << "ReleaseMutex(hMutexPause); 3035";
        s.hMutexPause.release();
        s.changeStateToIdleOf(job);
        return paused;
    }
    std::string reply;
    const PrintTask* task = s.printQueue.currentTask();
    const bool pageMet = !task || task->printQuantity == task->completedPage;
    bool pausedIt = false;
    if (s.m_printedCount == s.m_totalPrintCount && pageMet) {
        QV_LOG_INFO << "all tasks finished, return";
        reply = paused;
    } else if (!s.actOnJob(job, [&] {
                   if (s.m_printState != cQvPrinterService::kPrinting) return;
                   s.m_printState = cQvPrinterService::kPause;
                   pausedIt = true;
               }) || !pausedIt) {
        // Ended, stopped or paused by the printer's fault since: nothing left for this pause.
        reply = paused;
    } else {
        QV_LOG_INFO << "print state change to PAUSE";
        bool ok;
        {
            const cQvPrinterService::JobTalk talk(s);
            ok = s.sdk().pausePrint();
        }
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
    // The job it paused was ended while the pause waited: whatever ended it speaks for it.
    if (s.jobId() != job || s.m_printState == cQvPrinterService::kIdle) return {};
    if (pausedIt && act) *act = JobAct::Paused;
    QV_LOG_INFO << "pausePrintApi end";
    return reply;
}

std::string JobControlApi::resumePrintApi(cQvPrinterService& s, uint32_t job, JobAct* act) {
    QV_LOG_INFO << "call resumePrintApi";
    QV_LOG_INFO << "WaitForSingleObject(hMutexPause, INFINITE); 3081";
    s.hMutexPause.wait();
    bool resumed = false;
    s.actOnJob(job, [&] {
        if (s.m_printState != cQvPrinterService::kPause) return;
        s.m_printState = cQvPrinterService::kPrinting;
        resumed = true;
    });
    if (!resumed) {
        QV_LOG_INFO << "ReleaseMutex(hMutexPause) 3085";
        s.hMutexPause.release();
        return ApiReply::makeResult("resumePrint", 0, "resume success", 0);
    }
    QV_LOG_INFO << "print state change to PRINTING";
    JobAct did = JobAct::Resumed;
    std::string reply;
    if (s.printQueue.pending() == 0) {
        reply = ApiReply::makeResult("resumePrint", -1, "no task paused", 22);
    } else {
        s.printerFree = false;
        QV_LOG_INFO << "resumePrintApi, m_printedCount: " << s.m_printedCount.load();
        if (startOnPrinter(s)) {
            s.actOnJob(job, [&] { s.m_printState = cQvPrinterService::kPrinting; });
            reply = ApiReply::makeResult("resumePrint", 0, "resume success", 0);
        } else {
            reply = ApiReply::makeResult("resumePrint", -1, "", lastError(s).code);
            if (s.changeStateToIdleOf(job)) did = JobAct::Ended;
        }
    }
    // The worker sends the interrupted page again for its missing copies (or, after a refusal,
    // finds the job reset).
    s.printWorker.wakePaused();
    QV_LOG_INFO << "ReleaseMutex(hMutexPause) 3120";
    s.hMutexPause.release();
    if (act) *act = did;
    return reply;
}

std::string JobControlApi::stopPrintApi(cQvPrinterService& s, uint32_t job, ApiRequest* request) {
    // Only the job it was judged against: one that has ended since leaves nothing to stop, and
    // the printer may be another job's by now.
    bool running = false;
    if (!s.actOnJob(job, [&] {
            running = s.jobTakesPages();
            s.m_printState = cQvPrinterService::kStopping;
        })) {
        QV_LOG_INFO << "stopPrintApi: the job has ended already";
        return ApiReply::document("stopPrint", ApiReply::ack("false", 22, "stop fail"));
    }
    bool ok;
    RequestFields::LibraryError refusal;
    {
        const cQvPrinterService::JobTalk talk(s);
        ok = s.sdk().stopPrint && s.sdk().stopPrint();
        if (!ok) refusal = lastError(s);
    }
    s.resetJobOf(job);
    // Same lock order as "pausePrint": hMutexPause, then hMutexCommit. The resume below takes
    // hMutexPause again, which this thread then already holds.
    s.hMutexPause.wait();
    QV_LOG_INFO << "WaitForSingleObject(hMutexCommit, INFINITE); 661";
    s.hMutexCommit.wait();  // the page in flight
    Json::Value resultAck = ok ? ApiReply::ack("true", 0, "stop success") : ApiReply::ack("false", 22, "stop fail");
    if (!s.workerWaitingForTask) {
        resumePrintApi(s, job);
        platform::Clock::sleepMs(kStopSettleMs);
        resultAck = ApiReply::ack("true", 0, "stop success");
    }
    QV_LOG_INFO << "ReleaseMutex(hMutexCommit); 686";
    s.hMutexCommit.release();
    s.hMutexPause.release();
    if (running && request) {
        // The owner hears what ended its job: this stop, or, when the printer refused the stop
        // with an error (a printer closed under the page), that error, for which its page failed
        // too. A printer that refused for want of anything to stop (a paused page) leaves the end
        // to the stop.
        if (resultAck["result"].asString() == "true" || refusal.code == 0) {
            request->act = JobAct::Stopped;
        } else {
            request->act = JobAct::Failed;
            request->actCode = refusal.code;
            request->actText = refusal.text;
        }
    }
    return ApiReply::document("stopPrint", resultAck);
}
