// The library's clock starts in real time. QV_TIME_SCALE shortens the waits of the programs the
// system's tests start; a program that loads this library may carry it in its environment, and
// the library must then still wait for its printers as long as they need. Its own tests scale
// its clock through the test build's hook. Defined here, the platform clock's reading of the
// variable is not linked into the library (see platform/Clock.h).
#include "platform/Clock.h"

double platform::Clock::startScale() { return 1.0; }
