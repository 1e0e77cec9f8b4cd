#include "server/RequestDispatcher.h"

#include <cstring>
#include <exception>
#include <mutex>
#include <shared_mutex>

#include "platform/Console.h"
#include "server/ApiReply.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr int kNotConnected = 23;
constexpr int kBusy = 9;
constexpr int kFailed = -1;
constexpr int kNotSupported = -3;
constexpr int kUntrusted = -4;
constexpr const char* kUntrustedText = "origin not trusted for this request!";

constexpr const char* kBusyText = "another client's job is running!";

// The refusal of a request on another client's job, with the request's own failure result.
std::string busy(const std::string& apiName, Failure failure) {
    static const Json::Value kFailed[] = {-1, false, "false"};  // in the order of Failure
    return ApiReply::document(apiName, ApiReply::ack(kFailed[static_cast<int>(failure)], kBusy, kBusyText));
}

// An update meeting the job's pages or the printer's talk about a job is not begun. The running
// job's holder's own overlaps its own pages and gets no reply, as its start beside its own update;
// anyone else's is refused busy at once, as its other requests that meet the job are. A client
// whose job has ended holds nothing: it is refused as any other.
bool updateOverlapsItsOwnJob(const cQvPrinterService& s, void* client) { return s.jobs.holder() == client; }

// How the owner of a job learns what another client's request did to it, so that it never waits
// for copies that will not come: what the request's act did, and the notice (under "commitJob",
// where the job's outcomes go).
struct ControlNotice {
    JobAct act;
    const char* done;  // "the job was <done> by another client's <request>!"
    const char* cacheStatus;
    int errorCode;
};

const ControlNotice kControlNotices[] = {
    {JobAct::Stopped, "stopped", "cancel", -1},
    {JobAct::Paused, "paused", "pause", -1},
    {JobAct::Resumed, "resumed", "resume", 0},
    // The printer refused to go on: the resume has ended the paused job.
    {JobAct::Ended, "ended", "cancel", -1},
};

void setStatus(ImageSdkStatus& status) {
    status = {};
    std::strncpy(status.info, "No error!", sizeof(status.info) - 1);
}

}  // namespace

RequestDispatcher::RequestDispatcher(cQvPrinterService& service, std::vector<DispatchRow> rows)
    : m_service(service), m_rows(std::move(rows)) {
    // The RFID box comes first: its requests are served whether or not a printer is selected.
    addBridge([&service](const std::string& request) { return service.tagwellBridge.dispatchTagwellApi(request); });
}

size_t RequestDispatcher::callPrintApi(std::string request, void* connection, PrinterLine::Turn place) {
    const std::string reply = dispatch(request, connection, std::move(place));
    if (!reply.empty()) m_service.sendTo(connection, reply);
    if (m_service.sdk().logInfo) m_service.sdk().logInfo(0, "-->end %s()", "cQvPrinterService::callPrintApi");
    return reply.size();
}

std::string RequestDispatcher::dispatch(std::string& request, void* connection, PrinterLine::Turn place) {
    // Whatever it asks, a request of the job's owner keeps the job from being idle.
    const JobOwnership::Request underWay(m_service.jobs, connection);
    for (const Bridge& bridge : m_bridges) {
        std::string reply = bridge(request);
        if (!reply.empty()) return reply;
    }
    Json::Value root;
    if (!ApiReply::parse(request, root)) {
        ApiReply::printParseError(__FILE__, __PRETTY_FUNCTION__, __LINE__);
        return {};
    }
    std::string apiName;
    if (root.isObject() && root.isMember("apiName") && !root["apiName"].isNull()) {
        const Json::Value& name = root["apiName"];
        if (name.isObject() || name.isArray()) {
            return ApiReply::makeBoolResult("", false, "apiName must be a text!", kFailed);
        }
        apiName = name.asString();
    }
    if (!m_service.printerSelected && apiName != "getAllPrinters" && apiName != "selectPrinter") {
        return ApiReply::makeBoolResult(apiName, false, "select printer connect first!", kNotConnected);
    }
    platform::Console::line(apiName + "heartbeat " + (m_service.printerFree ? "1" : "0"));
    return runTable(request, apiName, connection, place);
}

std::string RequestDispatcher::runTable(std::string& request, const std::string& apiName, void* connection,
                                        PrinterLine::Turn& place) {
    ApiRequest call{.text = request, .apiName = apiName, .status = {}, .connection = connection};
    for (const DispatchRow& row : m_rows) {
        if (apiName.find(row.name) == std::string::npos) continue;
        if (row.kind == RowKind::NoReply) return {};
        if (!row.handler) {
            return ApiReply::makeResult(apiName, kFailed, apiName + " is not available in this server yet!",
                                        kNotSupported);
        }
        if (row.trust.required && !m_service.clientOrigins.allows(connection)) {
            const std::string name = row.trust.replyName ? row.trust.replyName : apiName;
            return row.trust.integerResult
                       ? ApiReply::makeResult(name, kFailed, kUntrustedText, kUntrusted)
                       : ApiReply::makeBoolResult(name, false, kUntrustedText, kUntrusted);
        }
        std::string reply;
        if (usesPrinter(row)) {
            if (runInLine(row, call, reply, place)) return reply;
        } else {
            place.leave();  // needs nothing of the printer: nobody waits for it
            if (runRow(row, call, reply)) return reply;
        }
    }
    return {};
}

bool RequestDispatcher::usesPrinter(const DispatchRow& row) {
    switch (row.kind) {
    case RowKind::Plain: return row.job.access != JobAccess::Free;
    case RowKind::NoReply:
    case RowKind::CancelFirmware:
    case RowKind::CancelFrontpanel: return false;  // a cancel reaches the running update at once
    default: return true;
    }
}

PrinterLine::Kind RequestDispatcher::lineKind(const DispatchRow& row) {
    switch (row.kind) {
    case RowKind::Gated:
    case RowKind::UpdateFirmware:
    case RowKind::UpdateFrontpanel: return PrinterLine::Kind::Exchange;
    case RowKind::CommitJob: return PrinterLine::Kind::Commit;
    case RowKind::StopPrint:
    case RowKind::PausePrint:
    case RowKind::ResumePrint:
    case RowKind::EndJob: return PrinterLine::Kind::Control;
    default: return PrinterLine::Kind::JobTurn;
    }
}

bool RequestDispatcher::runInLine(const DispatchRow& row, ApiRequest& call, std::string& reply,
                                  PrinterLine::Turn& place) {
    using platform::Console;
    cQvPrinterService& s = m_service;
    void* const me = call.connection;
    // Its place is the one taken when it arrived, when the transport took one.
    PrinterLine::Turn turn = place.held() ? std::move(place) : s.line.take();
    const PrinterLine::Kind kind = lineKind(row);
    enum class Claim { None, Start, Promise, Hold } claim = Claim::None;
    enum class Gate { Pass, PassedOver, Dropped, Busy } gate = Gate::Pass;
    // What it needs of the printer as the job stands: an end of a job of nobody's needs nothing,
    // and goes beside another client's update.
    const auto needs = [&] {
        const bool needsNothing = row.kind == RowKind::EndJob && !s.jobs.owns(me) && !s.jobTakesPages();
        return needsNothing ? PrinterLine::Mode::Beside : PrinterLine::Mode::Needs;
    };
    // What the gate drops it drops as the request comes, in the order of arrival, whatever
    // waits in the line: a page during an update, a gated request while another holds the
    // printer, a start during its own client's gated request or update (its own overlap).
    // Another client's update refuses the rest of the turns at once; the gated ones it holds the
    // printer from, and the gate passes them over.
    const auto pagesRefuse = [&](void* who) { return updateOverlapsItsOwnJob(s, who) ? Gate::PassedOver : Gate::Busy; };
    const bool gated = row.kind == RowKind::Gated || row.kind == RowKind::UpdateFirmware ||
                       row.kind == RowKind::UpdateFrontpanel;
    const PrinterLine::Waited judged = s.line.judge(turn, me, kind, [&] {
        switch (row.kind) {
        case RowKind::CommitJob:
            if (!s.firmwareIdle || !s.frontpanelIdle) gate = Gate::PassedOver;
            break;
        case RowKind::Gated:
            if (s.holdPrinter(me)) {
                claim = Claim::Hold;
            } else {
                gate = Gate::PassedOver;
            }
            break;
        case RowKind::UpdateFirmware:
        case RowKind::UpdateFrontpanel:
            switch (s.holdPrinterForUpdate(me)) {
            case cQvPrinterService::UpdateHold::Held: claim = Claim::Hold; break;
            case cQvPrinterService::UpdateHold::PrinterTaken: gate = Gate::PassedOver; break;
            case cQvPrinterService::UpdateHold::PagesOnTheLine: gate = pagesRefuse(me); break;
            }
            break;
        case RowKind::StartJob:
            Console::line("call startJob begin");
            // Another client's start, setting or update has the printer: the start takes its
            // turn after it, with the printer promised to it meanwhile.
            switch (s.claimForStart(me)) {
            case cQvPrinterService::StartClaim::Claimed: claim = Claim::Start; break;
            case cQvPrinterService::StartClaim::Promised: claim = Claim::Promise; break;
            case cQvPrinterService::StartClaim::Overlap:
                Console::line("call startJob return");
                gate = Gate::Dropped;
                break;
            }
            break;
        default:
            break;
        }
    }, gated ? PrinterLine::Mode::After : needs());
    if (judged == PrinterLine::Waited::Refused) {
        if (!s.line.closed()) reply = busy(call.apiName, row.job.failure);
        return true;
    }
    if (gate == Gate::Busy) reply = busy(call.apiName, row.job.failure);
    if (gate != Gate::Pass) return gate == Gate::Dropped || gate == Gate::Busy;
    const auto giveBack = [&] {
        if (claim == Claim::Hold) s.releasePrinter();
        if (claim == Claim::Start) s.freePrinter();
        if (claim == Claim::Promise) s.dropPromise(me);
        claim = Claim::None;
    };
    // Pages and controls act on the job beside the turns (PrinterLine), on what holds when they go.
    const bool endsJob = row.kind == RowKind::StopPrint || row.kind == RowKind::EndJob;
    const auto standing = [&] {
        return PrinterLine::Standing{needs(), s.jobs.holder(), commandsPrinter(row), endsJob};
    };
    const bool beside = kind == PrinterLine::Kind::Commit || kind == PrinterLine::Kind::Control;
    if ((beside ? s.line.waitBeside(turn, standing) : s.line.wait(turn, needs())) == PrinterLine::Waited::Refused) {
        // Another client's update runs: no request waits for it. Or the server is shutting down:
        // nothing more begins, and nobody is answered.
        giveBack();
        if (s.line.closed()) {
            QV_LOG_INFO << call.apiName << " left undone: the server is shutting down";
            return true;
        }
        reply = busy(call.apiName, row.job.failure);
        return true;
    }
    // Judged now that its turn has come: a request whose client has gone acts for nobody.
    if (s.jobs.gone(me)) {
        QV_LOG_INFO << call.apiName << " of a client that has gone dropped";
        giveBack();
        return true;
    }
    if (claim == Claim::Promise) {
        claim = Claim::None;
        if (!s.claimPromised(me)) {
            Console::line("call startJob return");
            return true;
        }
        claim = Claim::Start;
    }
    JobOwnership::Step step = s.jobs.enter(me, row.job.access);
    if (step.refused()) {
        giveBack();
        reply = busy(call.apiName, row.job.failure);
        return true;
    }
    if (step.endedOwner()) endIdleJob(step.endedOwner(), row);
    // The job it goes on: its handler acts on this one only, never on one started after.
    call.job = s.jobId();
    s.line.decided(turn);
    claim = Claim::None;  // the row gives it back from here on
    if (!runTurn(row, call, reply, turn)) return false;
    if (step.otherOwner()) tellOwner(step.otherOwner(), row, call);
    return true;
}

bool RequestDispatcher::commandsPrinter(const DispatchRow& row) const {
    const cQvPrinterService& s = m_service;
    const int state = s.m_printState;
    switch (row.kind) {
    case RowKind::StopPrint: return true;
    case RowKind::EndJob: return s.m_printedCount != s.m_totalPrintCount || state == cQvPrinterService::kPrinting;
    case RowKind::ResumePrint: return state == cQvPrinterService::kPause && s.printQueue.pending() > 0;
    case RowKind::PausePrint: return s.pagePrinting();
    default: return false;
    }
}

void RequestDispatcher::tellOwner(void* owner, const DispatchRow& row, const ApiRequest& call) {
    if (call.act == JobAct::Failed) {
        Json::Value ack = ApiReply::ack(-1, call.actCode, ApiReply::toUtf8(call.actText));
        ack["cacheStatus"] = "cancel";
        m_service.sendTo(owner, ApiReply::document("commitJob", ack));
        return;
    }
    for (const ControlNotice& n : kControlNotices) {
        if (n.act != call.act) continue;
        Json::Value ack = ApiReply::ack(n.errorCode != 0 ? -1 : 0, n.errorCode,
                                        std::string("the job was ") + n.done + " by another client's " + row.name + "!");
        ack["cacheStatus"] = n.cacheStatus;
        m_service.sendTo(owner, ApiReply::document("commitJob", ack));
        return;
    }
}

void RequestDispatcher::endIdleJob(void* owner, const DispatchRow& row) {
    QV_LOG_INFO << "an idle job ended by another client's " << row.name;
    m_service.resetJob();
    Json::Value ack = ApiReply::ack(-1, -1, std::string("the job was ended by another client's ") + row.name +
                                               " after 10 s without a page!");
    ack["cacheStatus"] = "cancel";
    m_service.sendTo(owner, ApiReply::document("commitJob", ack));
}

std::string RequestDispatcher::callHandler(const DispatchRow& row, ApiRequest& request) {
    setStatus(request.status);
    // While a handler works the printer stays selected: a switch waits for it, and handlers
    // coming after a waiting switch wait behind it. Only the handler holds it, never the row's
    // sleeps. A cancel goes without: the update it stops holds it and would keep a waiting
    // switch, and so the cancel, waiting.
    // Counted as at work before it waits: a switch frees the printer when it ends, and the
    // heartbeat would otherwise read the status beside this handler.
    const cQvPrinterService::RunningRequest running(m_service);
    std::shared_lock<SwitchLock> noSwitch(m_service.selectionLock, std::defer_lock);
    if (row.kind != RowKind::CancelFirmware && row.kind != RowKind::CancelFrontpanel) noSwitch.lock();
    try {
        return row.handler(m_service, request);
    } catch (const std::exception& e) {
        QV_LOG_ERROR << request.apiName << " failed:" << e.what();
        return ApiReply::makeResult(request.apiName, kFailed, std::string("request failed: ") + e.what(), kFailed);
    } catch (...) {
        QV_LOG_ERROR << request.apiName << " failed";
        return ApiReply::makeResult(request.apiName, kFailed, "request failed!", kFailed);
    }
}

bool RequestDispatcher::runRow(const DispatchRow& row, ApiRequest& request, std::string& reply) {
    cQvPrinterService& s = m_service;
    switch (row.kind) {
    case RowKind::CancelFirmware:
    case RowKind::CancelFrontpanel: {
        const bool idle = row.kind == RowKind::CancelFirmware ? s.firmwareIdle.load() : s.frontpanelIdle.load();
        if (idle) return false;
        reply = callHandler(row, request);
        s.settle(3000);
        return true;
    }
    case RowKind::NoReply:
        return true;
    default:
        reply = callHandler(row, request);
        return true;
    }
}

bool RequestDispatcher::runTurn(const DispatchRow& row, ApiRequest& request, std::string& reply,
                                PrinterLine::Turn& turn) {
    using platform::Console;
    cQvPrinterService& s = m_service;
    switch (row.kind) {
    case RowKind::Gated:
        reply = callHandler(row, request);
        s.releasePrinter();
        return true;
    case RowKind::StopPrint:
        Console::line("call stopPrint begin");
        reply = callHandler(row, request);
        Console::line("call stopPrint end");
        return true;
    case RowKind::StartJob: {
        // A second client's start finds the first one's job running.
        const JobOwnership::Start start = s.jobs.takeForStart(request.connection);
        if (start.endedOwner) endIdleJob(start.endedOwner, row);
        if (!start.taken) {
            s.freePrinter();
            reply = busy(request.apiName, row.job.failure);
            return true;
        }
        reply = callHandler(row, request);
        s.jobs.endStart(request.connection);
        Json::Value root;
        int result = 0;
        if (ApiReply::parse(reply, root) && root.isObject() && root["resultAck"].isObject() &&
            ApiReply::jsonToInt(root["resultAck"]["result"], &result) && result == -1) {
            s.freePrinter();
        }
        Console::line("call startJob end");
        return true;
    }
    case RowKind::CommitJob:
        if (!s.firmwareIdle || !s.frontpanelIdle) return false;
        reply = callHandler(row, request);
        s.busyTicks = 0;
        return true;
    case RowKind::EndJob:
        reply = callHandler(row, request);
        s.freePrinter();
        return true;
    case RowKind::PausePrint:
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The worker at a page of the job the pause was judged against, not of one begun since.
            if (!s.workerWaitingForTask && s.jobId() == request.job) {
                reply = callHandler(row, request);
                return true;
            }
            s.settle(1000);
        }
        reply = ApiReply::makeResult("pausePrint", -1, "print is busy,pause fail!", kBusy);
        return true;
    case RowKind::ResumePrint: {
        // The resume clears printerFree while it restarts the printer; the timer would set it
        // again within moments of the restart. Set at once, a request the client sends once
        // the resume is answered finds the printer free, as it would have.
        const cQvPrinterService::Restart restart(s);
        reply = callHandler(row, request);
        return true;
    }
    case RowKind::UpdateFirmware:
    case RowKind::UpdateFrontpanel: {
        // A paused job resumed since the update was judged prints again, or the printer talks
        // about a job (an end's command): the update is not begun beside it, and is answered as
        // at its judgement.
        if (s.pagesOnTheLine()) {
            s.releasePrinter();
            if (!updateOverlapsItsOwnJob(s, request.connection)) reply = busy(request.apiName, row.job.failure);
            return !reply.empty();
        }
        std::atomic<bool>& idle = row.kind == RowKind::UpdateFirmware ? s.firmwareIdle : s.frontpanelIdle;
        idle = false;
        s.setUpdateConnection(request.connection);
        s.beginWork();
        if (s.jobs.gone(request.connection)) {
            // Its client went as its turn came: the last client's clean-up found no update to cut.
            s.releasePrinter();
            idle = true;
            return true;
        }
        {
            // Long work: the line goes on without it, and refuses what would need the printer.
            const PrinterLine::Work work = s.line.beginWork(turn, request.connection);
            reply = callHandler(row, request);
            s.settle(5000, true);
            s.releasePrinter();
            idle = true;
        }
        return true;
    }
    default:
        reply = callHandler(row, request);
        return true;
    }
}
