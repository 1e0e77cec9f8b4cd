/*
 * Answers the two requests that set up fonts in the printer library and switch between the plain
 * and the drawing-board mode. Both read their paths from the request, decode them, pass them to
 * the same library call and build their answer through one reply helper. The mode flag changes
 * whether or not the set-up succeeds.
 */
#include "server/ImageSetupApi.h"

#include <json/json.h>

#include "platform/DynamicLibrary.h"
#include "server/ApiReply.h"
#include "server/PathText.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

// A client's path decoded (%XX escapes); a path that cannot be decoded whole is dropped.
std::string decodedPath(const std::string& sent) {
    std::string decoded;
    if (PathText::decodeUtf8Path(sent, decoded) != 0) return {};
    return decoded;
}

// An empty path, whether not sent or not decodable, reaches the library as a null pointer.
const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The status is only logged; a failure's code and text come from the library's last-error record.
std::string reply(cQvPrinterService& s, const char* apiName, bool ok, const char* okText, const ImageSdkStatus& status) {
    QV_LOG_INFO << "initImageProcessing-->error:" << status.code << " info:" << status.info;
    if (ok) return ApiReply::makeResult(apiName, 0, okText, 0);
    const RequestFields::LibraryError e = RequestFields::lastError(s.sdk());
    return ApiReply::makeResult(apiName, -1, e.text, e.code);
}

}  // namespace

std::string ImageSetupApi::initSdkApi(cQvPrinterService& s, ApiRequest& request) {
    Json::Value root;
    ApiReply::parse(request.text, root);
    std::string fontDir = RequestFields::text(root, "fontDir");
    if (fontDir.empty() && s.sdk().initImageProcessing) {
        // The folder "font" beside the printer library, as loaded in this process.
        const std::string module =
            platform::DynamicLibrary::modulePathOf(reinterpret_cast<const void*>(s.sdk().initImageProcessing));
        // With the library at /opt/qv/libx.so this gives /opt/qv/font; an unknown module path
        // leaves the folder empty.
        if (!module.empty()) fontDir = platform::DynamicLibrary::dirName(module) + "/font";
        QV_LOG_INFO << "font path:" << fontDir;
    }
    s.setFontPath(fontDir);
    const std::string decoded = decodedPath(fontDir);
    ImageSdkStatus status{0, "No error!"};
    // One folder serves as both font arguments here, while initImageProcessing takes two separate
    // paths.
    const bool ok = s.sdk().initImageProcessing &&
                    s.sdk().initImageProcessing(orNull(decoded), orNull(decoded), &status);
    // Built before the calls below, so that a failure reports the last error as the set-up left
    // it.
    std::string text = reply(s, "initSdk", ok, "initSdkApi ok!", status);
    s.imageSdkMode = true;
    if (s.sdk().getPrinterDpi) s.printerDpi = s.sdk().getPrinterDpi();
    if (!s.imageSdkFunctions) s.bindImageSdkOnce();
    return text;
}

std::string ImageSetupApi::initImageProcessingApi(cQvPrinterService& s, ApiRequest& request) {
    s.imageSdkMode = false;
    Json::Value root;
    ApiReply::parse(request.text, root);
    const std::string fontFile = decodedPath(RequestFields::text(root, "fontFamilyPath"));
    const std::string fontDir = decodedPath(RequestFields::text(root, "defaultFamilyPath"));
    const bool ok = s.sdk().initImageProcessing &&
                    s.sdk().initImageProcessing(orNull(fontFile), orNull(fontDir), &request.status);
    return reply(s, "initImageProcessing", ok, "initImageProcessing ok!", request.status);
}
