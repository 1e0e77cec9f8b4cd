#include "server/DispatchTable.h"

#include "server/DataTransferRequests.h"
#include "server/FirmwareRequests.h"
#include "server/PrinterSelectionApi.h"
#include "server/cQvPrinterService.h"

// Each request family fills in its handlers here as it is built; a row without one answers that
// the request is not available.
std::vector<DispatchRow> DispatchTable::rows() {
    using K = RowKind;
    using P = PrinterSelectionApi;
    return {
        {"getAllPrinters", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::getAllPrinters(s); }},
        {"stopPrint", K::StopPrint, nullptr},
        {"getPrintLastError", K::NoReply, nullptr},
        {"uninitImage", K::NoReply, nullptr},
        {"freeData", K::NoReply, nullptr},
        {"selectPrinter", K::Plain, [](cQvPrinterService& s, ApiRequest& r) { return P::selectPrinter(s, r.text); }},
        {"closePrinter", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::closePrinter(s); }},
        {"setPrintDensity", K::Gated, nullptr},
        {"setPrintSpeed", K::Gated, nullptr},
        {"setPrintLabelType", K::Gated, nullptr},
        {"setPrinterLanguageType", K::Gated, nullptr},
        {"setPrintPaper", K::Gated, nullptr},
        {"setPrinterAutoShutDownTime", K::Gated, nullptr},
        {"setPrinterReset", K::Gated, nullptr},
        {"setPrintMode", K::Gated, nullptr},
        {"getPrintMode", K::Gated, nullptr},
        {"getPrintSpeed", K::Gated, nullptr},
        {"getPrintLabelType", K::Gated, nullptr},
        {"getPrintDensity", K::Gated, nullptr},
        {"getPrinterLanguageType", K::Gated, nullptr},
        {"getPrinterAutoShutDownTime", K::Gated, nullptr},
        {"getPrinterSn", K::Gated, nullptr},
        {"getPrinterHardwareVersion", K::Gated, nullptr},
        {"getPrinterSoftwareVersion", K::Gated, nullptr},
        {"getConsumablesRfidInfo", K::Gated, nullptr},
        {"getPrinterTagID", K::Gated, nullptr},
        {"getPrinterTimes", K::Gated, nullptr},
        {"readFileWithBase64", K::Gated, &DataTransferRequests::readFileWithBase64Api},
        {"sendData", K::Gated, &DataTransferRequests::sendDataApi},
        {"receiveData", K::Gated, &DataTransferRequests::receiveDataApi},
        {"getPrinterHighLevelInfo", K::Gated, nullptr},
        {"getSpeedScope", K::Gated, nullptr},
        {"getDensityScope", K::Gated, nullptr},
        {"startJob", K::StartJob, nullptr},
        {"commitJob", K::CommitJob, nullptr},
        {"endJob", K::EndJob, nullptr},
        {"pausePrint", K::PausePrint, nullptr},
        {"resumePrint", K::Plain, nullptr},
        {"getConnectPrinter", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::getConnectPrinter(s); }},
        {"updateFirmware", K::UpdateFirmware, &FirmwareRequests::updateFirmwareApi},
        {"cancleUpdateFirmware", K::CancelFirmware, &FirmwareRequests::cancleUpdateFirmwareApi},
        {"getPower", K::Gated, nullptr},
        {"getPrinterType", K::Gated, nullptr},
        {"getMacAddress", K::Gated, nullptr},
        {"updateFrontpanel", K::UpdateFrontpanel, &FirmwareRequests::updateFrontpanelApi},
        {"cancleUpdateFrontpanel", K::CancelFrontpanel, &FirmwareRequests::cancleUpdateFrontpanelApi},
        {"initImageProcessing", K::Plain, nullptr},
        {"setLog", K::Plain, nullptr},
        {"initSdk", K::Plain, nullptr},
        {"picturePrint", K::Plain, nullptr},
        {"enableConsoleAllLog", K::Plain, nullptr},
    };
}
