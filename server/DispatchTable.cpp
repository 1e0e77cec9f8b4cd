/*
 * Joins each request name to the way the dispatcher runs it, the handler that answers it, the
 * trust it needs and its rule towards a running job. Handlers come in several shapes, so small
 * adapters bring them to the one signature the table holds, passing on just the parts of the
 * request that the handler takes. The table keeps no state: it is built anew at each call and
 * handed over by value.
 */
#include "server/DispatchTable.h"

#include "server/CommitJobApi.h"
#include "server/DataTransferApi.h"
#include "server/FirmwareUpdateApi.h"
#include "server/ImageSetupApi.h"
#include "server/PrinterInfoApi.h"
#include "server/JobControlApi.h"
#include "server/PicturePrintApi.h"
#include "server/PrinterSelectionApi.h"
#include "server/PrinterSettingsApi.h"
#include "server/cQvPrinterService.h"

namespace {

// Adapters from the handler shapes to the table's: with the request text or without it.
template <std::string (*Fn)(cQvPrinterService&, const std::string&)>
std::string withText(cQvPrinterService& s, ApiRequest& r) {
    // The handler sees the text alone: it cannot tell which client or job the request belongs to,
    // and the request's act stays None.
    return Fn(s, r.text);
}
// The handler is a template argument, so each use becomes a plain function of its own that fits
// the table without capturing anything.
template <std::string (*Fn)(cQvPrinterService&)>
std::string noText(cQvPrinterService& s, ApiRequest&) {
    // The request is ignored here, so nothing the client put beside the name can change what the
    // handler does.
    return Fn(s);
}
// A control of the job it was judged against, saying what it did to it.
template <std::string (*Fn)(cQvPrinterService&, uint32_t, JobAct*)>
std::string onJob(cQvPrinterService& s, ApiRequest& r) {
    // The handler writes its act straight into the request, where the dispatcher can read it once
    // the reply text has been returned.
    return Fn(s, r.job, &r.act);
}
// Ending takes the job number but reports no act, so the request's act keeps its None.
std::string endOnJob(cQvPrinterService& s, ApiRequest& r) { return JobControlApi::endJobApi(s, r.job); }
// Stopping gets the whole request, not just the act: a stop the printer refuses with an error also
// has to leave actCode and actText for the job's owner.
std::string stopOnJob(cQvPrinterService& s, ApiRequest& r) { return JobControlApi::stopPrintApi(s, r.job, &r); }
// The connection goes along because the page's outcome is known only after this reply, and must
// then find the client that sent the page.
std::string commitOnJob(cQvPrinterService& s, ApiRequest& r) {
    return CommitJobApi::commitJobApi(s, r.text, r.job, r.connection);
}

// Both updates answer under "updateFirmware", with an integer result.
constexpr TrustedOnly kUpdateTrust{.required = true, .replyName = "updateFirmware", .integerResult = true};
// The job's own requests, by the failure result of their replies.
constexpr JobRule kJobs{.access = JobAccess::OwnerOnly, .failure = Failure::Integer};
// Differs from the rule above in access only: a start may end another client's job that was left
// without pages for a while, where a page or an end is refused.
constexpr JobRule kJobStart{.access = JobAccess::Start, .failure = Failure::Integer};
// A selection or closing of the printer ends another client's job that has been idle a while.
constexpr JobRule kTakeOverText{.access = JobAccess::TakesOver, .failure = Failure::Text};
// The same access as above, but the failure has another type: selectPrinter replies with a
// boolean, closePrinter with a text. A refusal has to match the type of the request's other
// replies.
constexpr JobRule kTakeOverBool{.access = JobAccess::TakesOver, .failure = Failure::Boolean};
// Stop, pause and resume: any client's.
// Their owner hears from them what they did to its job (ApiRequest::act).
constexpr JobRule kStop{.access = JobAccess::AnyClient, .failure = Failure::Text};
// Pause and resume share their values but keep a name each, so that one can change without the
// other.
constexpr JobRule kPause{.access = JobAccess::AnyClient, .failure = Failure::Integer};
constexpr JobRule kResume{.access = JobAccess::AnyClient, .failure = Failure::Integer};

}  // namespace

// Each request family fills in its handlers here as it is built; a row without one answers that
// the request is not available.
std::vector<DispatchRow> DispatchTable::rows() {
    using K = RowKind;
    using P = PrinterSelectionApi;
    // Members are given by position, so a row with a job rule but no need for trust has {} between
    // handler and rule. A row that ends at its handler needs no trust and has the Free job rule.
    // The NoReply rows hold nullptr on purpose: the name is matched and nothing runs. For
    // readFileWithBase64 and sendData only `required` is set, so a refusal goes out under the
    // request's own name with a boolean result. A Plain row can still carry a job rule, as initSdk
    // and picturePrint do.
    return {
        {"getAllPrinters", K::Plain, noText<&P::getAllPrintersApi>},
        {"stopPrint", K::StopPrint, stopOnJob, {}, kStop},
        {"getPrintLastError", K::NoReply, nullptr},
        {"uninitImage", K::NoReply, nullptr},
        {"freeData", K::NoReply, nullptr},
        {"selectPrinter", K::Plain, withText<&P::selectPrinterApi>, {}, kTakeOverBool},
        {"closePrinter", K::Plain, noText<&P::closePrinterApi>, {}, kTakeOverText},
        {"setPrintDensity", K::Gated, withText<&PrinterSettingsApi::setPrintDensityApi>},
        {"setPrintSpeed", K::Gated, withText<&PrinterSettingsApi::setPrintSpeedApi>},
        {"setPrintLabelType", K::Gated, withText<&PrinterSettingsApi::setPrintLabelTypeApi>},
        {"setPrinterLanguageType", K::Gated, withText<&PrinterSettingsApi::setPrinterLanguageTypeApi>},
        {"setPrintPaper", K::Gated, withText<&PrinterSettingsApi::setPrintPaperApi>},
        {"setPrinterAutoShutDownTime", K::Gated, withText<&PrinterSettingsApi::setPrinterAutoShutDownTimeApi>},
        {"setPrinterReset", K::Gated, noText<&PrinterSettingsApi::setPrinterResetApi>},
        {"setPrintMode", K::Gated, withText<&PrinterSettingsApi::setPrintModeApi>},
        {"getPrintMode", K::Gated, noText<&PrinterInfoApi::getPrintModeApi>},
        {"getPrintSpeed", K::Gated, noText<&PrinterInfoApi::getPrintSpeedApi>},
        {"getPrintLabelType", K::Gated, noText<&PrinterInfoApi::getPrintLabelTypeApi>},
        {"getPrintDensity", K::Gated, noText<&PrinterInfoApi::getPrintDensityApi>},
        {"getPrinterLanguageType", K::Gated, noText<&PrinterInfoApi::getPrinterLanguageTypeApi>},
        {"getPrinterAutoShutDownTime", K::Gated, noText<&PrinterInfoApi::getPrinterAutoShutDownTimeApi>},
        {"getPrinterSn", K::Gated, noText<&PrinterInfoApi::getPrinterSnApi>},
        {"getPrinterHardwareVersion", K::Gated, noText<&PrinterInfoApi::getPrinterHardwareVersionApi>},
        {"getPrinterSoftwareVersion", K::Gated, noText<&PrinterInfoApi::getPrinterSoftwareVersionApi>},
        {"getConsumablesRfidInfo", K::Gated, noText<&PrinterInfoApi::getConsumablesRfidInfoApi>},
        {"getPrinterTagID", K::Gated, noText<&PrinterInfoApi::getPrinterTagIDApi>},
        {"getPrinterTimes", K::Gated, noText<&PrinterInfoApi::getPrinterTimesApi>},
        {"readFileWithBase64", K::Gated, &DataTransferApi::readFileWithBase64Api, {.required = true}},
        {"sendData", K::Gated, &DataTransferApi::sendDataApi, {.required = true}},
        {"receiveData", K::Gated, &DataTransferApi::receiveDataApi},
        {"getPrinterHighLevelInfo", K::Gated, noText<&PrinterInfoApi::getPrinterHighLevelInfoApi>},
        {"getSpeedScope", K::Gated, noText<&PrinterInfoApi::getSpeedScopeApi>},
        {"getDensityScope", K::Gated, noText<&PrinterInfoApi::getDensityScopeApi>},
        {"startJob", K::StartJob, withText<&JobControlApi::startJobApi>, {}, kJobStart},
        {"commitJob", K::CommitJob, commitOnJob, {}, kJobs},
        {"endJob", K::EndJob, endOnJob, {}, kJobs},
        {"pausePrint", K::PausePrint, onJob<&JobControlApi::pausePrintApi>, {}, kPause},
        {"resumePrint", K::ResumePrint, onJob<&JobControlApi::resumePrintApi>, {}, kResume},
        {"getConnectPrinter", K::Plain, noText<&P::getConnectPrinterApi>},
        {"updateFirmware", K::UpdateFirmware, &FirmwareUpdateApi::updateFirmwareApi, kUpdateTrust},
        {"cancleUpdateFirmware", K::CancelFirmware, &FirmwareUpdateApi::cancleUpdateFirmwareApi},
        {"getPower", K::Gated, noText<&PrinterInfoApi::getPowerApi>},
        {"getPrinterType", K::Gated, noText<&PrinterInfoApi::getPrinterTypeApi>},
        {"getMacAddress", K::Gated, noText<&PrinterInfoApi::getMacAddressApi>},
        {"updateFrontpanel", K::UpdateFrontpanel, &FirmwareUpdateApi::updateFrontpanelApi, kUpdateTrust},
        {"cancleUpdateFrontpanel", K::CancelFrontpanel, &FirmwareUpdateApi::cancleUpdateFrontpanelApi},
        {"initImageProcessing", K::Plain, &ImageSetupApi::initImageProcessingApi},
        {"setLog", K::Plain, noText<&PrinterSettingsApi::setLogApi>},
        {"initSdk", K::Plain, &ImageSetupApi::initSdkApi, {}, kJobs},
        {"picturePrint", K::Plain, &PicturePrintApi::picturePrintApi, {}, kJobs},
        {"enableConsoleAllLog", K::Plain, withText<&PrinterSettingsApi::enableConsoleAllLogApi>},
    };
}
