#pragma once
#include <string>

#include "server/DispatchRow.h"

// "sendData", "receiveData" and "readFileWithBase64": raw bytes to and from the selected
// printer, and a file of this computer as Base64 text. Replies carry a boolean result.
class DataTransferApi {
public:
    // The most bytes one "sendData" may carry: the printer library's frame limit.
    static constexpr size_t kMaxSendBytes = 1024;

    static std::string sendDataApi(cQvPrinterService& service, ApiRequest& request);
    static std::string receiveDataApi(cQvPrinterService& service, ApiRequest& request);
    static std::string readFileWithBase64Api(cQvPrinterService& service, ApiRequest& request);
};
