#include "src/control/SpoolerHelpers.h"

#include <vector>

#include "platform/Console.h"
#include "platform/PrintSpooler.h"

using platform::PrintSpooler;

namespace {

// The label drawing library gives its printer jobs its own title when the caller names none.
bool ours(const PrintSpooler::JobInfo& job, const std::string& user) {
    return job.user == user && job.name == PrintSpooler::kDefaultJobTitle;
}

std::vector<PrintSpooler::JobInfo> ourJobs(const char* printerName) {
    std::vector<PrintSpooler::JobInfo> jobs, mine;
    if (!printerName || !*printerName) return mine;
    if (PrintSpooler::listJobs(printerName, jobs) != PrintSpooler::Result::Ok) return mine;
    const std::string user = PrintSpooler::currentUser();
    for (PrintSpooler::JobInfo& job : jobs) {
        if (ours(job, user)) mine.push_back(std::move(job));
    }
    return mine;
}

}  // namespace

void enumOnlinePrinters(std::map<std::string, std::string>& online) {
    std::vector<PrintSpooler::PrinterInfo> printers;
    const PrintSpooler::Result result = PrintSpooler::listPrinters(printers);
    if (result != PrintSpooler::Result::Ok) {
        platform::Console::line("enumPrinter error:" + std::to_string(static_cast<int>(result)));
        return;
    }
    for (const PrintSpooler::PrinterInfo& p : printers) {
        if (p.name.empty() || !p.online()) continue;
        online.emplace(p.name, p.deviceUri);
        platform::Console::line(p.name + " Online");
    }
}

void deleteAllPrinterJobs(const char* printerName) {
    const std::vector<PrintSpooler::JobInfo> jobs = ourJobs(printerName);
    if (jobs.empty()) {
        platform::Console::line("No printer jobs found.");
        return;
    }
    for (const PrintSpooler::JobInfo& job : jobs) {
        // Paused first, as the spooler would have it, so that it does not start meanwhile; a job
        // already printing cannot be held and is cancelled all the same.
        PrintSpooler::holdJob(printerName, job.id);
        const bool deleted = PrintSpooler::cancelJob(printerName, job.id) == PrintSpooler::Result::Ok;
        platform::Console::line("Deleting JobID  " + std::to_string(job.id) + "Deleted job:" + job.name +
                                (deleted ? " OK" : " error!"));
    }
}

int getPrinterJobCount(const char* printerName) { return static_cast<int>(ourJobs(printerName).size()); }
