#pragma once
#include <string>

#include "server/DispatchRow.h"

// "updateFirmware", "updateFrontpanel" and their two cancels. An update holds its request
// thread for the whole transfer; its progress goes out through the firmware poller. A cancelled
// update gets no reply of its own: the cancel's reply stands for it.
class FirmwareUpdateApi {
public:
    static std::string updateFirmwareApi(cQvPrinterService& service, ApiRequest& request);
    static std::string updateFrontpanelApi(cQvPrinterService& service, ApiRequest& request);
    static std::string cancleUpdateFirmwareApi(cQvPrinterService& service, ApiRequest& request);
    static std::string cancleUpdateFrontpanelApi(cQvPrinterService& service, ApiRequest& request);
};
