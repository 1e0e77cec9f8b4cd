#include "server/DataTransferApi.h"

#include <cstring>
#include <vector>

#include "platform/TextCodec.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"

namespace {

constexpr int kParameterError = 2;

// A text the library returned (or the last error when it returned none). The printer's receive
// buffer is read up to its first zero byte and at most to its end.
std::string textReply(const std::string& apiName, const SdkApi& sdk, const char* text, size_t capacity) {
    if (!text) {
        const RequestFields::LibraryError e = RequestFields::lastError(sdk);
        return ApiReply::makeBoolResult(apiName, false, e.text, e.code);
    }
    return ApiReply::makeBoolResult(apiName, true, std::string(text, strnlen(text, capacity)), 0);
}

// The printer object's raw receive buffer.
constexpr size_t kReceiveBufferBytes = 128;

}  // namespace

std::string DataTransferApi::sendDataApi(cQvPrinterService& service, ApiRequest& request) {
    Json::Value root;
    ApiReply::parse(request.text, root);
    const std::string& apiName = request.apiName;
    std::string hex = RequestFields::text(root, "data");
    if (hex.size() % 2 != 0) hex.insert(0, 1, '0');  // an odd count reads as if it began with "0"
    if (hex.size() / 2 > kMaxSendBytes) {
        return ApiReply::makeBoolResult(apiName, false, "data longer than " + std::to_string(kMaxSendBytes) + " bytes!",
                                        kParameterError);
    }
    // Characters that are not hex digits are refused rather than read as a partial number: the
    // bytes would reach the printer as a command the client never wrote.
    std::vector<unsigned char> bytes(hex.size() / 2);
    if (!platform::TextCodec::hexToBytes(hex.data(), hex.size(), bytes.data())) {
        return ApiReply::makeBoolResult(apiName, false, "data must be hex digits only!", kParameterError);
    }
    const char* answer = service.sdk().sendData(bytes.data(), static_cast<int>(bytes.size()));
    return textReply(apiName, service.sdk(), answer, kReceiveBufferBytes);
}

std::string DataTransferApi::receiveDataApi(cQvPrinterService& service, ApiRequest&) {
    return textReply("receiveData", service.sdk(), service.sdk().receiveData(), kReceiveBufferBytes);
}

std::string DataTransferApi::readFileWithBase64Api(cQvPrinterService& service, ApiRequest& request) {
    Json::Value root;
    ApiReply::parse(request.text, root);
    const std::string& apiName = request.apiName;
    const std::string path = RequestFields::text(root, "filePath");
    // A zero character would end the path early, at another file's name.
    if (path.find('\0') != std::string::npos) {
        return ApiReply::makeBoolResult(apiName, false, "filePath must not contain a zero character!", kParameterError);
    }
    char* text = service.sdk().readFileWithBase64(path.c_str());
    if (!text) return textReply(apiName, service.sdk(), nullptr, 0);
    // Megabytes of text: the library's block is given back before the reply is made of the copy.
    std::string base64(text);
    service.sdk().freeData(text);
    return ApiReply::makeBoolResult(apiName, true, base64, 0);
}
