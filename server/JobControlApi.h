#pragma once
#include <string>

class cQvPrinterService;

// The job control requests: "startJob" opens a job on the selected printer, "pausePrint" and
// "resumePrint" hold and continue it, "stopPrint" cancels it and "endJob" closes it. Each returns
// its reply text (empty: no reply). They drive the print state and the print worker.
//
// Lock order everywhere: hMutexPause before hMutexCommit.
class JobControlApi {
public:
    static std::string startJobApi(cQvPrinterService& s, const std::string& request);
    static std::string endJobApi(cQvPrinterService& s);
    static std::string pausePrintApi(cQvPrinterService& s);
    static std::string resumePrintApi(cQvPrinterService& s);
    static std::string stopPrintApi(cQvPrinterService& s);
    // The consumable check of a drawing-board job: the density, or -3 (no readable consumable
    // record) or -2 (consumable used up or not valid).
    static int resetPrintDensity(cQvPrinterService& s, int density);
};
