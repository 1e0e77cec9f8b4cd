/*
 * Passes the queue and clock calls on to the real helpers.
 */
#include "src/printer/wyPrinter/WyPrinterServices.h"

#include "platform/Clock.h"
#include "src/control/SpoolerHelpers.h"

int WyPrinterServices::printerJobCount(const char* printerName) { return getPrinterJobCount(printerName); }
// The leading :: picks the free function; without it the member would call itself without end.
void WyPrinterServices::deleteAllPrinterJobs(const char* printerName) { ::deleteAllPrinterJobs(printerName); }
void WyPrinterServices::sleepMs(uint32_t ms) { platform::Clock::sleepMs(ms); }
uint64_t WyPrinterServices::tickMs() { return platform::Clock::tickMs(); }

// Built at the first call and shared by all callers until the process ends.
WyPrinterServices& WyPrinterServices::library() {
    static WyPrinterServices services;
    return services;
}
