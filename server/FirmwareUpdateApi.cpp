#include "server/FirmwareUpdateApi.h"

#include "server/ApiReply.h"
#include "server/PathText.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

constexpr const char* kReplyName = "updateFirmware";  // both updates answer under this name
constexpr int kParameterError = 2;
constexpr int kCancelled = 7;  // the printer's code for an update ended by a cancel

struct UpdateParameters {
    std::string fileName, swVersion, crc, hwVersion;
    int printerType = -1;  // -1 absent or null, -2 not an integer
};

UpdateParameters readParameters(const std::string& text, const char* logName) {
    Json::Value root;
    ApiReply::parse(text, root);
    UpdateParameters p;
    p.fileName = RequestFields::text(root, "fileName");
    p.swVersion = RequestFields::text(root, "strSwVersion");
    p.crc = RequestFields::text(root, "strCrc");
    p.hwVersion = RequestFields::text(root, "strHwVersion");
    if (root.isObject() && root["parameter"].isObject()) {
        ApiReply::jsonToInt(root["parameter"]["nPrinterType"], &p.printerType);
    }
    QV_LOG_INFO << logName << " fileName:" << p.fileName << " strWwVersion:" << p.swVersion
                << " strCrc:" << p.crc << " strHardVersion:" << p.hwVersion << " nPrinterType:" << p.printerType;
    return p;
}

// Runs one update through call(path, crc or null) and turns its outcome into the reply.
template <class Call>
std::string runUpdate(cQvPrinterService& service, const UpdateParameters& p, Call&& call) {
    // A zero character would end the path early, at another file's name.
    if (p.fileName.find('\0') != std::string::npos) {
        return ApiReply::makeResult(kReplyName, -1, "fileName must not contain a zero character!", kParameterError);
    }
    std::string path;
    if (PathText::decodeUtf8Path(p.fileName, path) != 0) {
        return ApiReply::makeResult(kReplyName, -1, "fileName too long!", kParameterError);
    }
    service.updateCancelled = false;
    // Nobody is left to hear of it: not begun at all.
    if (service.workCut()) return {};
    if (call(path.c_str(), p.crc.empty() ? nullptr : p.crc.c_str())) {
        return ApiReply::makeResult(kReplyName, 0, "updateFirmwareApi ok!", 0);
    }
    const RequestFields::LibraryError e = RequestFields::lastError(service.sdk());
    // Cancelled by the server's shut-down: nobody else answers for it.
    if (e.code == kCancelled && service.stopping) return ApiReply::makeResult(kReplyName, -1, e.text, e.code);
    // The cancel's own success may have replaced the update's code 7 in the shared record by
    // now: a cancel that was served counts as well.
    if (e.code == kCancelled || service.updateCancelled) return {};
    return ApiReply::makeResult(kReplyName, -1, e.text, e.code);
}

std::string parameterError() { return ApiReply::makeResult(kReplyName, -1, "parameter  error", kParameterError); }

std::string cancel(cQvPrinterService& service, const char* apiName, bool (*fn)()) {
    // Raised before the call: the stopped update may look at it as soon as the library has
    // written the cancel's success over the update's code.
    service.updateCancelled = true;
    if (fn()) return ApiReply::makeResult(apiName, 0, "cancleUpdateFirmware ok!", 0);
    service.updateCancelled = false;
    const RequestFields::LibraryError e = RequestFields::lastError(service.sdk());
    return ApiReply::makeResult(apiName, -1, e.text, e.code);
}

}  // namespace

std::string FirmwareUpdateApi::updateFirmwareApi(cQvPrinterService& service, ApiRequest& request) {
    const UpdateParameters p = readParameters(request.text, "updateFirmware ");
    if (p.fileName.empty() || p.swVersion.empty()) return parameterError();
    return runUpdate(service, p, [&](const char* path, const char* crc) {
        return service.sdk().updateFirmware(path, p.swVersion.c_str(), crc, p.hwVersion.c_str(), p.printerType);
    });
}

std::string FirmwareUpdateApi::updateFrontpanelApi(cQvPrinterService& service, ApiRequest& request) {
    const UpdateParameters p = readParameters(request.text, "updateFrontpanel ");
    if (p.fileName.empty() || p.swVersion.empty() || p.printerType == -2) return parameterError();
    return runUpdate(service, p, [&](const char* path, const char* crc) {
        return service.sdk().updateFrontpanel(path, p.swVersion.c_str(), crc);
    });
}

std::string FirmwareUpdateApi::cancleUpdateFirmwareApi(cQvPrinterService& service, ApiRequest&) {
    return cancel(service, "cancleUpdateFirmware", service.sdk().cancleUpdateFirmware);
}

std::string FirmwareUpdateApi::cancleUpdateFrontpanelApi(cQvPrinterService& service, ApiRequest&) {
    return cancel(service, "cancleUpdateFrontpanel", service.sdk().cancleUpdateFrontpanel);
}
