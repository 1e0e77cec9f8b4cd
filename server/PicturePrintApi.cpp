/*
 * Prints one picture straight from a request. The picture is measured, drawn on the image
 * library's board and turned into label text, while the job information comes from the request or,
 * when that has none, from the board. Both go to the printer library's commitJob under the commit
 * and task mutexes. Failures before that point reply with an error, or with an empty string when
 * the queue is full or the job takes no pages; afterwards the reply depends on the copies printed
 * and the status.
 */
#include "server/PicturePrintApi.h"

#include <json/json.h>

#include <cstring>

#include "platform/Console.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr int kParameterError = 26;

}  // namespace

std::string PicturePrintApi::picturePrintApi(cQvPrinterService& s, ApiRequest& request) {
    QV_LOG_INFO << "picturePrintApi begin";
    ImageSdkFunctions* lib = s.imageSdkFunctions;
    if (!lib) return ApiReply::makeResult("picturePrint", -1, "please init sdk first!", -1);
    PrintQueue& queue = s.printQueue;
    if (queue.reservedPending() >= PrintQueue::kSlots) {
        QV_LOG_INFO << "buffer is full, reject commit job";
        return {};
    }
    Json::Value root;
    // Text that does not parse becomes an empty object, so it ends at the empty picture reply
    // below instead of failing on a member lookup.
    if (!ApiReply::parse(request.text, root) || !root.isObject()) root = Json::Value(Json::objectValue);
    const Json::Value parameter = root["parameter"].isObject() ? root["parameter"] : Json::Value(Json::objectValue);
    const Json::Value& data = parameter["printData"];
    const std::string picture = data.isString() ? data.asString() : std::string();
    platform::Console::line("sdk datga:" + std::to_string(picture.size()));
    if (picture.empty()) {
        QV_LOG_ERROR << "parse jsonData fail";
        return ApiReply::makeResult("picturePrint", -1, "base64 image data empty!", kParameterError);
    }

    // The label is the picture's own size at the printer's dots per millimetre, whole mm.
    int h = 0, w = 0;
    lib->getImageSize(picture.c_str(), &h, &w);
    // With no dots per millimetre known, 8 is used: a picture of 405 by 240 dots then becomes 50
    // by 30 mm, as the cast cuts 50.625 to 50.
    const double dpi = s.printerDpi > 0 ? s.printerDpi.load() : 8.0;
    const int W = static_cast<int>(w / dpi), H = static_cast<int>(h / dpi);
    lib->InitDrawingBoard(static_cast<float>(W), static_cast<float>(H), 0, "ZT001.ttf");
    lib->DrawLableImage(picture.c_str(), 0, 0, static_cast<float>(W), static_cast<float>(H), 0, 0, 127.0f);
    const Json::Value board = cDrawingBoardApi::boardJobInfo(W, H, 0, 0);
    s.setDrawingBoardInfo(board);
    const Json::Value& info = board["printerImageProcessingInfo"];

    std::string label;
    int length = 0;
    // The text is the library's memory: it is copied first and then given back through
    // freeImageData.
    if (char* text = lib->GenerateLableJson(&length)) {
        label = text;  // up to its terminating zero byte
        lib->freeImageData(text);
    }

    const Json::Value job =
        parameter["printerImageProcessingInfo"].isNull() ? info : parameter["printerImageProcessingInfo"];
    if (RequestFields::emptyValue(job) || !job.isObject()) {
        QV_LOG_ERROR << "printerImageProcessingImg empty!";
        return ApiReply::makeResult("picturePrint", -1, "parameter json error", kParameterError);
    }
    if (!s.jobTakesPages()) {
        QV_LOG_ERROR << "picturePrintApi:error print status:" << s.m_printState.load();
        return {};
    }
    Json::Value jobText(Json::objectValue);
    jobText["printerImageProcessingInfo"] = job;
    jobText["printerImageProcessingInfo"]["printPage"] = queue.commitPosition() + 1;
    // Copies asked for: the page is printed well when all of them came out.
    int quantity = 1;
    if (!job["printQuantity"].isNull()) ApiReply::jsonToInt(job["printQuantity"], &quantity);

    ImageSdkStatus status{0, "No error!"};
    int printed = 0;
    {
        // The worker's commit path: one page at a time on the printer, the page in flight first.
        platform::MutexLock commit(s.hMutexCommit);
        // hMutexCommit is already held here; code that takes both in the other order could
        // deadlock with this.
        platform::MutexLock task(s.hMutexTask);
        { const auto claims = s.holdClaims(); }  // a heartbeat status read in progress ends first
        // Without a commitJob function the count is 0, which for a quantity of 1 or more gives the
        // failure reply.
        printed = s.sdk().commitJob ? s.sdk().commitJob(label.c_str(), ApiReply::compact(jobText).c_str(), &status) : 0;
    }
    // Both must hold: 2 copies out of 3 fail even with status 0.
    if (printed == quantity && status.code == 0) return ApiReply::makeResult("picturePrint", 0, "picturePrint ok!", 0);
    status.info[sizeof(status.info) - 1] = '\0';
    const RequestFields::LibraryError e = RequestFields::lastError(s.sdk());
    QV_LOG_ERROR << "picturePrint: " << printed << " of " << quantity << " copies, status " << status.code << " "
                 << status.info << ", last error " << e.code << " " << e.text;
    return ApiReply::makeResult("picturePrint", -1, "picturePrint fail!", 0);
}
