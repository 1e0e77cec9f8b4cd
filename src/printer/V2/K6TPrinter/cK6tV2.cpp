#include "src/printer/V2/K6TPrinter/cK6tV2.h"

cK6tV2::cK6tV2() { setPrintLastError(true, 0, ""); }

cK6tV2::~cK6tV2() { dropSerial(); }
