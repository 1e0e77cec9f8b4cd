/*
 * Answers the printer list and selection requests by calling the library through service.sdk() and
 * packing the outcome into a JSON reply. Strings the library returns are copied into a std::string
 * and then released with its own freeData. Selecting also changes shared state in the service: the
 * name and port are recorded before the library call, the job is reset on success, and the
 * selection is cleared on failure. Closing reads that recorded name for its disconnect event.
 */
#include "server/PrinterSelectionApi.h"

#include <json/json.h>

#include <cstring>

#include "platform/Clock.h"
#include "server/ApiReply.h"
#include "server/RequestFields.h"
#include "server/cQvPrinterService.h"
#include "unit/log/Log.h"

namespace {

Json::Value connectionEvent(const char* name, const std::string& printerName) {
    Json::Value event;
    event["name"] = name;
    event["printerName"] = ApiReply::toUtf8(printerName);
    return event;
}

}  // namespace

// A null list counts as a failed try and is followed by a pause, the last one too: with 3 tries
// and 100 ms, the "no device" answer comes after at least about 300 ms on the calling thread.
std::string PrinterSelectionApi::getAllPrintersApi(cQvPrinterService& service) {
    SdkApi& sdk = service.sdk();
    for (int attempt = 0; attempt < kListTries; ++attempt) {
        if (char* list = sdk.getAllPrinters()) {
            std::string text = list;
            sdk.freeData(list);
            return ApiReply::makeResult("getAllPrinters", ApiReply::ack("true", 0, text));
        }
        platform::Clock::sleepMs(kListRetryMs);
    }
    return ApiReply::makeResult("getAllPrinters", ApiReply::ack("false", 23, "no device"));
}

// A null result is no error here: the reply is still "true", with an empty text.
std::string PrinterSelectionApi::getConnectPrinterApi(cQvPrinterService& service) {
    SdkApi& sdk = service.sdk();
    std::string text;
    if (char* connected = sdk.getConnectPrinter()) {
        text = connected;
        sdk.freeData(connected);
    }
    return ApiReply::makeResult("getConnectPrinter", ApiReply::ack("true", 0, text));
}

std::string PrinterSelectionApi::selectPrinterApi(cQvPrinterService& service, const std::string& request) {
    Json::Value root;
    ApiReply::parse(request, root);  // the dispatcher has parsed the same text
    const std::string apiName = RequestFields::textOf(root["apiName"]).value_or("");
    const Json::Value& parameter = root["parameter"];
    std::string name;
    int port = 0;
    if (parameter.isObject()) {
        name = RequestFields::textOf(parameter["printerName"]).value_or("");
        ApiReply::jsonToInt(parameter["port"], &port);  // absent: 0; not a whole number: -2
    }
    // Recorded ahead of the library call, which receives port by address and may change it: the
    // service keeps the port as requested.
    service.setSelectedPrinter(name, port);

    // The library writes the first printer's name back into this buffer (kSelectPrinterNameCapacity).
    char buffer[kSelectPrinterNameCapacity] = {};
    // At most capacity - 1 characters are copied into the zeroed buffer, so a longer name is cut
    // and still ends in a zero.
    std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
    SdkApi& sdk = service.sdk();
    Json::Value ack;
    if (sdk.selectPrinter(buffer, &port)) {
        ack["result"] = true;
        ack["errorCode"] = 0;
        ack["info"] = "select printer ok!";
        // The name this request asked for, whatever another thread selected meanwhile.
        ack["callback"] = connectionEvent("onConnectSuccess", name);
        service.printerSelected = true;
        service.resetJob();  // a new selection starts with an empty queue
        return ApiReply::makeResult(apiName, ack);
    }
    // Read straight after the failed call, before another library call can replace the record.
    const PrintLastError* error = sdk.getPrintLastError();
    ack["result"] = false;
    ack["errorCode"] = error->code;
    ack["info"] = ApiReply::toUtf8(error->text ? error->text : "");
    ack["callback"] = connectionEvent("onDisConnect", name);
    service.setSelectedPrinter("", -1);
    return ApiReply::makeResult(apiName, ack);
}

std::string PrinterSelectionApi::closePrinterApi(cQvPrinterService& service) {
    SdkApi& sdk = service.sdk();
    Json::Value ack;
    if (sdk.closePrinter()) {
        ack["result"] = "true";
    } else {
        ack["result"] = "false";
        ack["errorCode"] = sdk.getPrintLastError()->code;
    }
    // The event is attached whether or not the close succeeded, and names the printer the service
    // has on record.
    ack["callback"] = connectionEvent("onDisConnect", service.selectedPrinterName());
    return ApiReply::makeResult("closePrinter", ack);
}
