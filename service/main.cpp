// qvPrinterService: the watchdog that keeps the print server running.
#include "service/Watchdog.h"

int main(int argc, char** argv) { return watchdogMain(argc, argv); }
