#pragma once
#include <string>

class cQvPrinterService;

// The requests that read a setting, the identity or the state of the selected printer: integer
// getters, text getters and the consumable reader. Each makes one library call and returns the
// reply text; none reads anything from the request.
class PrinterInfoApi {
public:
    static std::string getPowerApi(cQvPrinterService& s);
    static std::string getPrintDensityApi(cQvPrinterService& s);
    static std::string getPrintLabelTypeApi(cQvPrinterService& s);
    static std::string getPrintModeApi(cQvPrinterService& s);
    static std::string getPrintSpeedApi(cQvPrinterService& s);
    static std::string getPrinterAutoShutDownTimeApi(cQvPrinterService& s);
    static std::string getPrinterLanguageTypeApi(cQvPrinterService& s);
    static std::string getPrinterTypeApi(cQvPrinterService& s);

    static std::string getDensityScopeApi(cQvPrinterService& s);
    static std::string getSpeedScopeApi(cQvPrinterService& s);
    // Also called by the heartbeat, which parses "info" as the printer's status report.
    static std::string getPrinterHighLevelInfoApi(cQvPrinterService& s);
    static std::string getMacAddressApi(cQvPrinterService& s);
    static std::string getPrinterSnApi(cQvPrinterService& s);
    static std::string getPrinterHardwareVersionApi(cQvPrinterService& s);
    static std::string getPrinterSoftwareVersionApi(cQvPrinterService& s);
    static std::string getPrinterTagIDApi(cQvPrinterService& s);
    static std::string getPrinterTimesApi(cQvPrinterService& s);

    static std::string getConsumablesRfidInfoApi(cQvPrinterService& s);
};
