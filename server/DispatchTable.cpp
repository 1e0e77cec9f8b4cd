#include "server/DispatchTable.h"

#include "server/CommitJobApi.h"
#include "server/DataTransferRequests.h"
#include "server/FirmwareRequests.h"
#include "server/JobControlApi.h"
#include "server/PrinterSelectionApi.h"
#include "server/cQvPrinterService.h"

namespace {

// Handlers that take the request text, and handlers that take nothing.
template <std::string (*Fn)(cQvPrinterService&, const std::string&)>
std::string row(cQvPrinterService& s, ApiRequest& r) {
    return Fn(s, r.text);
}
template <std::string (*Fn)(cQvPrinterService&)>
std::string plain(cQvPrinterService& s, ApiRequest&) {
    return Fn(s);
}

}  // namespace

// Each request family fills in its handlers here as it is built; a row without one answers that
// the request is not available.
std::vector<DispatchRow> DispatchTable::rows() {
    using K = RowKind;
    using P = PrinterSelectionApi;
    return {
        {"getAllPrinters", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::getAllPrinters(s); }},
        {"stopPrint", K::StopPrint, plain<&JobControlApi::stopPrintApi>},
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
        {"startJob", K::StartJob, row<&JobControlApi::startJobApi>},
        {"commitJob", K::CommitJob, row<&CommitJobApi::commitJobApi>},
        {"endJob", K::EndJob, plain<&JobControlApi::endJobApi>},
        {"pausePrint", K::PausePrint, plain<&JobControlApi::pausePrintApi>},
        {"resumePrint", K::Plain, plain<&JobControlApi::resumePrintApi>},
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
