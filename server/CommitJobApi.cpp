/*
 * Takes one page from request text to a published slot of the print queue: it checks for room,
 * settles the page's data, reserves a position under the page gate, writes the slot under the task
 * mutex and then publishes it. Unusable parameters are answered with result -1; a page that finds
 * no room, no running job or an update at work returns an empty text, which sends no reply.
 */
#include "server/CommitJobApi.h"

#include <json/json.h>

#include <optional>

#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr int kParameterError = 26;

// Drawing-board mode: the page is the label drawn on the board, with the board's job parameters
// and the request's copy count. Empty text when the request may go on.
std::string takeDrawingBoard(cQvPrinterService& s, Json::Value& request) {
    // An unset generator counts as an undrawn label, so both end in the same refusal.
    const std::string label = s.generateLabelJson ? s.generateLabelJson() : std::string();
    if (label.empty()) return ApiReply::makeResult("commitJob", -1, "you must draw label first!", kParameterError);
    Json::Value board;
    if (!ApiReply::parse(label, board)) {
        QV_LOG_ERROR << "parse third jsonData fail";
        return ApiReply::makeResult("commitJob", -1, "parameter json error", kParameterError);
    }
    Json::Value& parameter = request["parameter"];
    parameter["printData"] = board;
    Json::Value info = s.drawingBoardInfo()["printerImageProcessingInfo"];
    if (!info.isObject()) info = Json::Value(Json::objectValue);
    const Json::Value& given = parameter["printerImageProcessingInfo"];
    // The copy count comes from the request alone: the board's own count is overwritten, by null
    // when the request gives none.
    info["printQuantity"] = given.isObject() ? given["printQuantity"] : Json::Value();
    parameter["printerImageProcessingInfo"] = info;
    return {};
}

}  // namespace

std::string CommitJobApi::commitJobApi(cQvPrinterService& s, const std::string& text, uint32_t job, void* client) {
    QV_LOG_INFO << "commitJobApi begin";
    PrintQueue& queue = s.printQueue;
    // An early way out that spares the parsing; the slots may still fill up afterwards, so the
    // reservation below decides.
    if (queue.reservedPending() >= PrintQueue::kSlots) {
        QV_LOG_INFO << "buffer is full, reject commit job";
        return {};
    }
    Json::Value request;
    // Unreadable text goes on as an empty object, because members can only be looked up in an
    // object. Outside drawing-board mode it is then refused for its missing image information.
    if (!ApiReply::parse(text, request) || !request.isObject()) request = Json::Value(Json::objectValue);
    if (!request["parameter"].isObject()) request["parameter"] = Json::Value(Json::objectValue);
    if (s.imageSdkMode) {
        std::string refusal = takeDrawingBoard(s, request);
        if (!refusal.empty()) return refusal;
    }
    const Json::Value& parameter = request["parameter"];
    const Json::Value info = parameter["printerImageProcessingInfo"];
    // Missing print data is stored as an empty text; compact would turn it into the word "null".
    const std::string printData =
        parameter["printData"].isNull() ? std::string() : ApiReply::compact(parameter["printData"]);
    if (RequestFields::emptyValue(info) || !info.isObject()) {
        QV_LOG_ERROR << "printerImageProcessingImg empty!";
        return ApiReply::makeResult("commitJob", -1, "parameter json error", kParameterError);
    }
    if (!s.jobTakesPages()) {
        QV_LOG_ERROR << "commitJobApi:error print status:" << s.m_printState.load();
        return {};
    }
    std::optional<PrintQueue::Ticket> ticket;
    {
        // An update let in since the page was judged has the printer from now on: the page is
        // not taken, as during the update. And only in the job it was judged against: one
        // started since is another's.
        const auto gate = s.pageGate();
        if (s.updateHoldsPrinter()) {
            QV_LOG_INFO << "an update has the printer, page not taken";
            return {};
        }
        ticket = queue.reserve(job);
    }
    if (!ticket) {
        // An empty ticket has two causes, a changed job or a full ring; the epoch tells them
        // apart, for the log only.
        if (queue.epoch() != job) {
            QV_LOG_ERROR << "commitJobApi: the page's job has ended";
        } else {
            QV_LOG_INFO << "buffer is full, reject commit job";
        }
        return {};
    }
    Json::Value page;
    page["printerImageProcessingInfo"] = info;
    // Positions count from 0 and pages from 1: position 4 is stored as page 5, over any printPage
    // the client sent.
    page["printerImageProcessingInfo"]["printPage"] = ticket->position + 1;
    std::optional<int32_t> quantity;
    if (!info["printQuantity"].isNull()) {
        // A null count leaves the quantity unset. Otherwise 3 and 3.0 both give 3, while the text
        // "3" is no number and gives -2.
        int value = 0;
        ApiReply::jsonToInt(info["printQuantity"], &value);
        quantity = value;
    }
    QV_LOG_INFO << "WaitForSingleObject(hMutexTask, INFINITE); 2535";
    bool written;
    {
        platform::MutexLock task(s.hMutexTask);
        written = queue.write(*ticket, printData, ApiReply::compact(page), quantity, client);
    }
    QV_LOG_INFO << "ReleaseMutex(hMutexTask); 2543";
    // Published only now that the slot is written; a reset meanwhile drops the page.
    const PrintQueue::Stored stored = written ? queue.publish(*ticket) : PrintQueue::Stored::Dropped;
    QV_LOG_INFO << "2519 commit Position:" << ticket->position << " print Position:" << queue.printPosition();
    switch (stored) {
    case PrintQueue::Stored::Dropped:
        QV_LOG_ERROR << "job reset while the page was stored, page dropped";
        return {};
    case PrintQueue::Stored::Deferred:
        QV_LOG_ERROR << "buffer is full";
        return {};
    case PrintQueue::Stored::Answer:
        break;
    }
    // The page is already published and stays in the queue; only the reply is withheld.
    if (s.m_printState == cQvPrinterService::kPause) {
        QV_LOG_ERROR << "current state is pause, reject commit";
        return {};
    }
    return ApiReply::makeResult("commitJob", 0, "commitJob ok!", 0);
}
