#pragma once
#include <string>

class cQvPrinterService;
struct ApiRequest;

// The printer list and selection requests: "getAllPrinters", "selectPrinter",
// "getConnectPrinter" and "closePrinter". Each calls one library export on the request's thread
// and returns the reply text; "selectPrinter" and "closePrinter" carry a connection event.
class PrinterSelectionApi {
public:
    static constexpr int kListTries = 3;
    static constexpr unsigned kListRetryMs = 100;

    static std::string getAllPrintersApi(cQvPrinterService& service);
    static std::string getConnectPrinterApi(cQvPrinterService& service);
    static std::string selectPrinterApi(cQvPrinterService& service, const std::string& request);
    // Also called when the last client goes away (the reply is dropped then).
    static std::string closePrinterApi(cQvPrinterService& service);
};
