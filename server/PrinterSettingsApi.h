#pragma once
#include <string>

class cQvPrinterService;

// The requests that change a setting of the selected printer (density, label type, print mode,
// paper, speed, power-off time, language, factory reset) or switch the library's logging. Each
// turns the request's one parameter into one library call and returns the reply text.
class PrinterSettingsApi {
public:
    static std::string setPrintDensityApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrintLabelTypeApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrintModeApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrintPaperApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrintSpeedApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrinterAutoShutDownTimeApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrinterLanguageTypeApi(cQvPrinterService& s, const std::string& request);
    static std::string setPrinterResetApi(cQvPrinterService& s);
    static std::string setLogApi(cQvPrinterService& s);
    static std::string enableConsoleAllLogApi(cQvPrinterService& s, const std::string& request);
};
