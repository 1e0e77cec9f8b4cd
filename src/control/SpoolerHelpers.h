#pragma once
#include <map>
#include <string>

// The print-spooler helpers of the spooler-driven printer family. None is exported, none touches
// the last-error record, none takes a lock: each asks the spooler afresh (blocking the calling
// thread until it answers) and may run on any thread. Diagnostics are console lines only.
//
// The jobs these helpers count and delete are ours only: the jobs of the current user that the
// label drawing library submitted under its own title. Other programs' and users' jobs in the
// same queue are neither counted nor touched.

// Adds every printer that is online (its queue takes jobs and is not stopped) to `online`, by
// shown name, with its device URI; writes "<name> Online" for each. A name already there stays.
void enumOnlinePrinters(std::map<std::string, std::string>& online);

// Holds and cancels our queued jobs on the printer, one console line each ("Deleting JobID  7
// Deleted job:Tolvprint OK" without the blank after the id); "No printer jobs found." when there
// are none or the printer cannot be read.
void deleteAllPrinterJobs(const char* printerName);

// Our jobs still queued on the printer; 0 when it cannot be read.
int getPrinterJobCount(const char* printerName);
