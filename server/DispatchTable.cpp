#include "server/DispatchTable.h"

#include "server/CommitJobApi.h"
#include "server/DataTransferRequests.h"
#include "server/FirmwareRequests.h"
#include "server/ImageSetupApi.h"
#include "server/InfoRequests.h"
#include "server/JobControlApi.h"
#include "server/PicturePrintApi.h"
#include "server/PrinterSelectionApi.h"
#include "server/SettingsRequests.h"
#include "server/cQvPrinterService.h"

namespace {

// Adapters from the handler shapes to the table's: with the request text or without it.
template <std::string (*Fn)(cQvPrinterService&, const std::string&)>
std::string withText(cQvPrinterService& s, ApiRequest& r) {
    return Fn(s, r.text);
}
template <std::string (*Fn)(cQvPrinterService&)>
std::string noText(cQvPrinterService& s, ApiRequest&) {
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
        {"stopPrint", K::StopPrint, noText<&JobControlApi::stopPrintApi>},
        {"getPrintLastError", K::NoReply, nullptr},
        {"uninitImage", K::NoReply, nullptr},
        {"freeData", K::NoReply, nullptr},
        {"selectPrinter", K::Plain, [](cQvPrinterService& s, ApiRequest& r) { return P::selectPrinter(s, r.text); }},
        {"closePrinter", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::closePrinter(s); }},
        {"setPrintDensity", K::Gated, withText<&SettingsRequests::setPrintDensityApi>},
        {"setPrintSpeed", K::Gated, withText<&SettingsRequests::setPrintSpeedApi>},
        {"setPrintLabelType", K::Gated, withText<&SettingsRequests::setPrintLabelTypeApi>},
        {"setPrinterLanguageType", K::Gated, withText<&SettingsRequests::setPrinterLanguageTypeApi>},
        {"setPrintPaper", K::Gated, withText<&SettingsRequests::setPrintPaperApi>},
        {"setPrinterAutoShutDownTime", K::Gated, withText<&SettingsRequests::setPrinterAutoShutDownTimeApi>},
        {"setPrinterReset", K::Gated, noText<&SettingsRequests::setPrinterResetApi>},
        {"setPrintMode", K::Gated, withText<&SettingsRequests::setPrintModeApi>},
        {"getPrintMode", K::Gated, noText<&InfoRequests::getPrintModeApi>},
        {"getPrintSpeed", K::Gated, noText<&InfoRequests::getPrintSpeedApi>},
        {"getPrintLabelType", K::Gated, noText<&InfoRequests::getPrintLabelTypeApi>},
        {"getPrintDensity", K::Gated, noText<&InfoRequests::getPrintDensityApi>},
        {"getPrinterLanguageType", K::Gated, noText<&InfoRequests::getPrinterLanguageTypeApi>},
        {"getPrinterAutoShutDownTime", K::Gated, noText<&InfoRequests::getPrinterAutoShutDownTimeApi>},
        {"getPrinterSn", K::Gated, noText<&InfoRequests::getPrinterSnApi>},
        {"getPrinterHardwareVersion", K::Gated, noText<&InfoRequests::getPrinterHardwareVersionApi>},
        {"getPrinterSoftwareVersion", K::Gated, noText<&InfoRequests::getPrinterSoftwareVersionApi>},
        {"getConsumablesRfidInfo", K::Gated, noText<&InfoRequests::getConsumablesRfidInfoApi>},
        {"getPrinterTagID", K::Gated, noText<&InfoRequests::getPrinterTagIDApi>},
        {"getPrinterTimes", K::Gated, noText<&InfoRequests::getPrinterTimesApi>},
        {"readFileWithBase64", K::Gated, &DataTransferRequests::readFileWithBase64Api, {true}},
        {"sendData", K::Gated, &DataTransferRequests::sendDataApi, {true}},
        {"receiveData", K::Gated, &DataTransferRequests::receiveDataApi},
        {"getPrinterHighLevelInfo", K::Gated, noText<&InfoRequests::getPrinterHighLevelInfoApi>},
        {"getSpeedScope", K::Gated, noText<&InfoRequests::getSpeedScopeApi>},
        {"getDensityScope", K::Gated, noText<&InfoRequests::getDensityScopeApi>},
        {"startJob", K::StartJob, withText<&JobControlApi::startJobApi>},
        {"commitJob", K::CommitJob, withText<&CommitJobApi::commitJobApi>},
        {"endJob", K::EndJob, noText<&JobControlApi::endJobApi>},
        {"pausePrint", K::PausePrint, noText<&JobControlApi::pausePrintApi>},
        {"resumePrint", K::Plain, noText<&JobControlApi::resumePrintApi>},
        {"getConnectPrinter", K::Plain, [](cQvPrinterService& s, ApiRequest&) { return P::getConnectPrinter(s); }},
        {"updateFirmware", K::UpdateFirmware, &FirmwareRequests::updateFirmwareApi, {true, "updateFirmware", true}},
        {"cancleUpdateFirmware", K::CancelFirmware, &FirmwareRequests::cancleUpdateFirmwareApi},
        {"getPower", K::Gated, noText<&InfoRequests::getPowerApi>},
        {"getPrinterType", K::Gated, noText<&InfoRequests::getPrinterTypeApi>},
        {"getMacAddress", K::Gated, noText<&InfoRequests::getMacAddressApi>},
        {"updateFrontpanel", K::UpdateFrontpanel, &FirmwareRequests::updateFrontpanelApi,
         {true, "updateFirmware", true}},
        {"cancleUpdateFrontpanel", K::CancelFrontpanel, &FirmwareRequests::cancleUpdateFrontpanelApi},
        {"initImageProcessing", K::Plain, &ImageSetupApi::initImageProcessingApi},
        {"setLog", K::Plain, noText<&SettingsRequests::setLogApi>},
        {"initSdk", K::Plain, &ImageSetupApi::initSdkApi},
        {"picturePrint", K::Plain, &PicturePrintApi::picturePrintApi},
        {"enableConsoleAllLog", K::Plain, withText<&SettingsRequests::enableConsoleAllLogApi>},
    };
}
