#pragma once
#include <cstdint>
#include <string>

#include "server/DispatchRow.h"

class cQvPrinterService;

// The job control requests: "startJob" opens a job on the selected printer, "pausePrint" and
// "resumePrint" hold and continue it, "stopPrint" cancels it and "endJob" closes it. Each returns
// its reply text (empty: no reply). They drive the print state and the print worker.
//
// Lock order everywhere: hMutexPause before hMutexCommit.
class JobControlApi {
public:
    static std::string startJobApi(cQvPrinterService& s, const std::string& request);
    // The rest act on `job` (cQvPrinterService::jobId, read as the request was judged) only while
    // it is still the job, never on one started since: a job ended meanwhile stays ended. act
    // (when given) tells what the request did to that job.
    static std::string endJobApi(cQvPrinterService& s, uint32_t job);
    static std::string pausePrintApi(cQvPrinterService& s, uint32_t job, JobAct* act = nullptr);
    static std::string resumePrintApi(cQvPrinterService& s, uint32_t job, JobAct* act = nullptr);
    static std::string stopPrintApi(cQvPrinterService& s, uint32_t job, ApiRequest* request = nullptr);
    // The consumable check of a drawing-board job: the density, or -3 (no readable consumable
    // record) or -2 (consumable used up or not valid).
    static int resetPrintDensity(cQvPrinterService& s, int density);
};
